/*
 * Builds table columns of the platform's NSTableColumn class, or of a given class, with the
 * identifier set afterwards.
 */
#include "platform/controls/TableColumn.h"

#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

TableColumn::TableColumn(std::string id) : TableColumn(platformClass("NSTableColumn")) { identifier = std::move(id); }

TableColumn::TableColumn(runtime::Class& cls) : runtime::Object(cls) {}

} // namespace qw::platform

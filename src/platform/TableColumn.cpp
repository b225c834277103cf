/*
 * Creates table columns of the platform class found by name, storing the given identifier.
 */
#include "platform/TableColumn.h"

#include "platform/PlatformClasses.h"

namespace qw::platform {

TableColumn::TableColumn(std::string id) : TableColumn(platformClass("NSTableColumn")) { identifier = std::move(id); }

TableColumn::TableColumn(runtime::Class& cls) : runtime::Object(cls) {}

} // namespace qw::platform

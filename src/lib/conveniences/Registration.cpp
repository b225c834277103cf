#include "lib/conveniences/Registration.h"

#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/Garnish.h"
#include "lib/conveniences/GarnishNotFoundException.h"
#include "lib/conveniences/JsonParserError.h"
#include "lib/support/Registration.h"

namespace qw::conveniences {

void registerLibrary()
{
    static const bool registered = [] {
        support::registerLibrary();
        Cushion::moduleObject();
        JsonParserError::classObject();
        Garnish::moduleObject();
        GarnishNotFoundException::classObject();
        return true;
    }();
    (void)registered;
}

} // namespace qw::conveniences

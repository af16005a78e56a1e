// The server of a build made without the HTTP library: serve says so and changes nothing.
#include <ostream>

#include "core/Messages.h"
#include "web/Serve.h"

namespace zevo {

Result<ListenAddress> ParseListenAddress(const std::string& text) {
    return ListenAddress{text, 0};
}

int RunServe(const ServeOptions&, std::ostream&, std::ostream& err) {
    err << "zevo-pair: "
        << Tr("this build of zevo-pair has no web server: the HTTP library was missing when it was built")
        << "\n";
    return 1;
}

} // namespace zevo

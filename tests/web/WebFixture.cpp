#include "WebFixture.h"

#include "files/FileIO.h"

namespace zevo::fixtures {

namespace fs = std::filesystem;

WebFixture::WebFixture() {
    for (const char* folder : {"Groups", "Data"}) {
        fs::copy(SourceDir() / "examples" / folder, root / folder, fs::copy_options::recursive);
    }
    fs::create_directories(root / "Results");
    Restart();
}

ServerSettings WebFixture::Settings() const {
    ServerSettings settings;
    settings.folders.base = root.path();
    settings.localeId = "ru_RU";
    settings.fixedTime = WebWhen;
    settings.analystToken = AnalystToken;
    settings.host = "127.0.0.1";
    settings.port = 8421;
    return settings;
}

void WebFixture::Restart() {
    router_ = std::make_unique<Router>(Settings());
    (void)router_->LoadInvitations();
}

HttpRequest WebFixture::Analyst(std::string method, std::string path, std::string body,
                                std::string contentType) const {
    HttpRequest request;
    request.method = std::move(method);
    const std::size_t question = path.find('?');
    if (question != std::string::npos) {
        std::string query = path.substr(question + 1);
        path.resize(question);
        while (!query.empty()) {
            const std::size_t amp = query.find('&');
            const std::string item = query.substr(0, amp);
            const std::size_t eq = item.find('=');
            request.query.emplace(item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1));
            query = amp == std::string::npos ? "" : query.substr(amp + 1);
        }
    }
    request.path = std::move(path);
    request.headers.emplace("host", "127.0.0.1:8421");
    request.headers.emplace("authorization", std::string("Bearer ") + AnalystToken);
    if (!body.empty()) {
        request.headers.emplace("content-type", std::move(contentType));
    }
    request.body = std::move(body);
    return request;
}

std::map<std::string, std::string> WebFixture::Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
        files[PathUtf8(entry.path())] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<folder>";
    }
    return files;
}

} // namespace zevo::fixtures

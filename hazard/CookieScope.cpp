#include "hazard/CookieScope.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace Hazard {

namespace {

std::string_view Trimmed(std::string_view text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The cookie name of a Set-Cookie value when it carries no Path attribute; empty otherwise.
std::string NameWithoutPath(std::string_view value) {
    const size_t firstSemicolon = value.find(';');
    const std::string_view pair = value.substr(0, firstSemicolon);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return {};
    for (size_t at = firstSemicolon; at != std::string_view::npos;) {
        const size_t next = value.find(';', at + 1);
        const std::string_view attribute = value.substr(at + 1, next - at - 1);
        if (EqualsIgnoringCase(Trimmed(attribute.substr(0, attribute.find('='))), "path"))
            return {};
        at = next;
    }
    return std::string(Trimmed(pair.substr(0, equals)));
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

std::string Joined(const std::vector<std::string>& fields) {
    std::string line = fields.front();
    for (size_t i = 1; i < fields.size(); ++i)
        line += '\t' + fields[i];
    return line;
}

// Whether a cookie line's domain field (perhaps "#HttpOnly_" and a leading ".") covers the host.
bool CoversHost(std::string_view domain, std::string_view host) {
    if (domain.starts_with("#HttpOnly_"))
        domain.remove_prefix(10);
    if (domain.starts_with('.'))
        domain.remove_prefix(1);
    if (EqualsIgnoringCase(domain, host))
        return true;
    return host.size() > domain.size() && host[host.size() - domain.size() - 1] == '.' &&
           EqualsIgnoringCase(host.substr(host.size() - domain.size()), domain);
}

// The path a cookie without a Path attribute gets: the request's path up to its last "/", as
// libcurl stores it (with that "/").
std::string DefaultCookiePath(const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
}

} // namespace

size_t CollectSetCookie(char* data, size_t size, size_t count, void* user) noexcept {
    auto* headers = static_cast<std::vector<std::string>*>(user);
    const size_t n = size * count;
    const std::string_view line(data, n);
    static constexpr std::string_view kName = "set-cookie:";
    try {
        if (line.starts_with("HTTP/")) {
            headers->clear(); // a new reply: only the final one's cookies count
        } else if (line.size() > kName.size() &&
                   std::equal(kName.begin(), kName.end(), line.begin(), [](char a, char b) {
                       return a == std::tolower(static_cast<unsigned char>(b));
                   })) {
            headers->emplace_back(line.substr(kName.size()));
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return n;
}

// libcurl scopes a cookie without a Path to the request's folder (/map/api/sstrct/V1/), as the
// cookie standard's default path says. Each one is copied to "/" as it stands (a deletion stays a
// deletion there) and its entry at the folder expired.
void WidenCookiesWithoutPath(CURL* curl, const std::vector<std::string>& setCookies,
                             std::string_view host, const std::string& target) {
    const std::string folder = DefaultCookiePath(target);
    if (folder == "/")
        return;
    std::vector<std::string> names;
    for (const std::string& value : setCookies)
        if (std::string name = NameWithoutPath(value); !name.empty())
            names.push_back(std::move(name));
    if (names.empty())
        return;

    // Netscape cookie lines: domain, tail match, path, secure, expiry, name, value.
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return;
    std::vector<std::vector<std::string>> moved;
    for (curl_slist* item = list; item; item = item->next) {
        std::vector<std::string> fields = Fields(item->data);
        if (fields.size() == 7 && fields[2] == folder && CoversHost(fields[0], host) &&
            std::find(names.begin(), names.end(), fields[5]) != names.end())
            moved.push_back(std::move(fields));
    }
    curl_slist_free_all(list);
    for (std::vector<std::string>& fields : moved) {
        std::vector<std::string> widened = fields;
        widened[2] = "/";
        curl_easy_setopt(curl, CURLOPT_COOKIELIST, Joined(widened).c_str());
        fields[4] = "1"; // long past: libcurl drops it
        curl_easy_setopt(curl, CURLOPT_COOKIELIST, Joined(fields).c_str());
    }
}

} // namespace Hazard

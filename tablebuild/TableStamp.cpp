/*
 * Stores a table's rule by name in an extended attribute of the open file and reads it back
 * through ParseRule.
 */
#include "tablebuild/TableStamp.h"

#include <cstring>
#include <sys/xattr.h>

namespace TableBuild {

namespace {

constexpr char RuleAttribute[] = "user.tolvera.rule";

} // namespace

bool StampRule(int file, TRule rule) {
    const char* name = RuleName(rule);
    return ::fsetxattr(file, RuleAttribute, name, std::strlen(name), 0) == 0;
}

std::optional<TRule> StampedRule(int file) {
    char text[16];
    const ssize_t size = ::fgetxattr(file, RuleAttribute, text, sizeof text);
    TRule rule;
    // The value carries no terminating zero, so its length comes from size; one longer than text
    // makes fgetxattr return -1.
    if (size <= 0 || !ParseRule(std::string_view(text, static_cast<std::size_t>(size)), rule))
        return std::nullopt;
    return rule;
}

} // namespace TableBuild

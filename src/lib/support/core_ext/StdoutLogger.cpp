/*
 * Writes values to standard output, one line each, and puts each element of a list, recursively,
 * on its own line.
 */
#include "lib/support/core_ext/StdoutLogger.h"

#include <iostream>
#include <unordered_set>

#include "runtime/List.h"

namespace qw::support {

namespace {

using runtime::List;
using runtime::Value;

void writeLine(std::ostream& out, const std::string& text)
{
    out << text;
    // A newline is added only when the text lacks a trailing one, so text that already ends in a
    // newline does not get a second.
    if (text.empty() || text.back() != '\n')
        out << '\n';
}

void put(std::ostream& out, const Value& v, std::unordered_set<const List*>& open)
{
    if (!v.isList()) {
        writeLine(out, line_text(v));
        return;
    }
    const List& list = v.asList();
    // A list already open on the current path prints [...] instead of recursing forever. It is
    // erased afterwards, so the same list appearing twice side by side prints in full both times.
    if (!open.insert(&list).second) {
        writeLine(out, "[...]");
        return;
    }
    // An empty list still takes up one empty line.
    if (list.empty())
        writeLine(out, "");
    for (const Value& item : list)
        put(out, item, open);
    open.erase(&list);
}

} // namespace

StdoutLogger::StdoutLogger()
    : out_(&std::cout)
{
}

Value StdoutLogger::log(const std::vector<Value>& arguments)
{
    std::unordered_set<const List*> open;
    // With no arguments, one empty line is still written.
    if (arguments.empty())
        writeLine(*out_, "");
    for (const Value& argument : arguments)
        put(*out_, argument, open);
    out_->flush();
    return Value();
}

} // namespace qw::support

/*
 * Implements the inflector operations on top of the process-wide store. pluralize and singularize
 * walk the rule lists. The case conversions combine fixed patterns with patterns built around the
 * store's acronym pattern. The ordinal functions reduce a number to its last two digits before
 * choosing a suffix. The compound operations chain the simple ones: tableize is underscore then
 * pluralize, and classify is singularize then camelize.
 */
#include "lib/support/inflection/Inflector.h"

#include <cmath>
#include <vector>

#include "lib/support/core_ext/Utf8.h"
#include "runtime/RangeError.h"
#include "runtime/Value.h"

namespace qw::support {

namespace {

std::string applyInflections(std::string_view word, const Inflections::Rules& rules)
{
    std::string result(word);
    // An empty word skips both the uncountable check and the rules.
    if (word.empty())
        return result;

    // The last run of word characters, taken from the lower-cased text, is compared exactly with
    // each uncountable: "Black Sheep" tests "sheep".
    static const Regex lastWord(R"(\b\w+\Z)");
    const auto& store = inflections();
    if (const auto last = lastWord.match(utf8::downcase(result))) {
        for (const auto& uncountable : store.uncountables()) {
            if (uncountable == last->text())
                return result;
        }
    }
    // Rules come in list order, newest first.
    for (const auto& rule : rules) {
        if (auto inflected = rule.apply(result))
            return std::move(*inflected);
    }
    return result;
}

// The patterns built around the store's acronym pattern, compiled once per acronym
// pattern text.
const Regex& acronymPattern(const std::string& prefix, const std::string& suffix)
{
    // The cache key is the whole pattern text, so adding an acronym yields a new text and a newly
    // compiled pattern.
    return *Regex::cached(prefix + "(?:" + inflections().acronym_regex().source() + ")" + suffix);
}

std::string acronymOr(std::string_view run, std::string (*otherwise)(std::string_view))
{
    // The run is looked up exactly; a run with capitals finds no acronym, since the keys are lower
    // case.
    if (const auto* acronym = inflections().acronym_for(run))
        return *acronym;
    return otherwise(run);
}

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        // The search resumes after the inserted text, so a replacement that contains `from` is not
        // scanned again.
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

std::string suffixFor(unsigned long long n)
{
    // A number whose last two digits are 11 to 13 takes "th" whatever its last digit: 112 gives
    // "th", 122 gives "nd".
    const auto lastTwo = n % 100;
    if (lastTwo >= 11 && lastTwo <= 13)
        return "th";
    switch (n % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

} // namespace

Inflections& inflections()
{
    return Inflections::instance();
}

std::string pluralize(std::string_view word)
{
    return applyInflections(word, inflections().plurals());
}

std::string singularize(std::string_view word)
{
    return applyInflections(word, inflections().singulars());
}

std::string camelize(std::string_view term, bool uppercase_first_letter)
{
    std::string s(term);
    // Upper first letter: the leading run of lower-case letters and digits becomes its acronym or
    // is capitalized, so "active_model" starts "Active".
    if (uppercase_first_letter) {
        static const Regex leadingRun(R"(^[a-z\d]*)");
        s = leadingRun.sub(s, [](const Regex::Match& m) { return acronymOr(m.text(), utf8::capitalize); });
    } else {
        // Lower first letter: a leading acronym followed by a boundary, a capital or an underscore
        // is lower-cased whole, otherwise only the first word character is. With acronym "HTML",
        // "HTML_parser" starts "html".
        const auto& leading = acronymPattern("^(?:", R"((?=\b|[A-Z_])|\w))");
        s = leading.sub(s, [](const Regex::Match& m) { return utf8::downcase(m.text()); });
    }
    // Matches each underscore or slash with the run after it. The underscore is dropped and the
    // slash is kept as group 1, to become "::" afterwards: "active_model/errors" ends as
    // "ActiveModel::Errors".
    static const Regex segment(R"((?:_|(/))([a-z\d]*))", Regex::ignore_case);
    s = segment.gsub(s, [](const Regex::Match& m) {
        return m[1] + acronymOr(m[2], utf8::capitalize);
    });
    replaceAll(s, "/", "::");
    return s;
}

std::string underscore(std::string_view camel_cased_word)
{
    std::string w(camel_cased_word);
    replaceAll(w, "::", "/");
    // Acronyms are lower-cased first, with an underscore when a letter or digit precedes them:
    // with acronym "API", "MyAPI" becomes "My_api".
    const auto& acronyms = acronymPattern("(?:([A-Za-z\\d])|^)(", R"()(?=\b|[^a-z]))");
    w = acronyms.gsub(w, [](const Regex::Match& m) {
        return m[1] + (m.matched(1) ? "_" : "") + utf8::downcase(m[2]);
    });
    static const Regex capitalRun(R"(([A-Z\d]+)([A-Z][a-z]))");
    static const Regex lowerThenCapital(R"(([a-z\d])([A-Z]))");
    // A capital run before a capitalized word is split ("HTMLParser" to "HTML_Parser"), then a
    // lower-case letter or digit before a capital ("KeyVal" to "Key_Val"); only then is everything
    // lower-cased.
    w = capitalRun.gsub(w, R"(\1_\2)");
    w = lowerThenCapital.gsub(w, R"(\1_\2)");
    replaceAll(w, "-", "_");
    return utf8::downcase(w);
}

std::string humanize(std::string_view lower_case_and_underscored_word)
{
    std::string r(lower_case_and_underscored_word);
    // Only the first matching human rule is applied.
    for (const auto& rule : inflections().humans()) {
        if (auto replaced = rule.apply(r)) {
            r = std::move(*replaced);
            break;
        }
    }
    static const Regex idSuffix(R"(_id$)");
    static const Regex run(R"(([a-z\d]*))", Regex::ignore_case);
    static const Regex lineStart(R"(^\w)");
    // "_id" is removed while it is still an underscore suffix, before underscores become spaces.
    r = idSuffix.gsub(r, "");
    replaceAll(r, "_", " ");
    // Each run of letters and digits becomes its acronym or lower case: with acronym "UI", "ui
    // element" becomes "UI element". Then the first word character is upper-cased.
    r = run.gsub(r, [](const Regex::Match& m) { return acronymOr(m.text(), utf8::downcase); });
    return lineStart.gsub(r, [](const Regex::Match& m) { return utf8::upcase(m.text()); });
}

std::string titleize(std::string_view word)
{
    // A lower-case letter that starts a word is upper-cased unless an apostrophe, a typographic
    // apostrophe or a backquote precedes it, so "it's" does not become "It'S".
    static const Regex wordStart("\\b(?<!['\u2019`])[a-z]");
    return wordStart.gsub(humanize(underscore(word)), [](const Regex::Match& m) { return utf8::upcase(m.text()); });
}

std::string tableize(std::string_view class_name)
{
    return pluralize(underscore(class_name));
}

std::string classify(std::string_view table_name)
{
    // Greedy, so everything through the last dot goes: "public.posts" gives "posts", then "post",
    // then "Post".
    static const Regex schemaPrefix(R"(.*\.)");
    return camelize(singularize(schemaPrefix.sub(table_name, "")));
}

std::string dasherize(std::string_view underscored_word)
{
    std::string s(underscored_word);
    replaceAll(s, "_", "-");
    return s;
}

std::string demodulize(std::string_view path)
{
    // Splits at the last "::". A path without one is its own last segment, and deconstantize then
    // answers an empty text.
    const auto at = path.rfind("::");
    if (at == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(at + 2));
}

std::string deconstantize(std::string_view path)
{
    const auto at = path.rfind("::");
    if (at == std::string_view::npos)
        return {};
    return std::string(path.substr(0, at));
}

std::string foreign_key(std::string_view class_name, bool separate_class_name_and_id_with_underscore)
{
    // Only the last segment is used: "Admin::UserSession" gives "UserSession", then
    // "user_session", plus "_id".
    return underscore(demodulize(class_name)) + (separate_class_name_and_id_with_underscore ? "_id" : "id");
}

std::string ordinal_of_integer(long long number)
{
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    const auto magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                      : static_cast<unsigned long long>(number);
    return suffixFor(magnitude);
}

std::string ordinal(double number)
{
    // NaN and the infinities are rejected first, because converting them to an integer is
    // undefined.
    if (std::isnan(number))
        throw runtime::RangeError("NaN");
    if (std::isinf(number))
        throw runtime::RangeError(number < 0 ? "-Infinity" : "Infinity");
    // Truncated, made positive and reduced modulo 100 so that the value fits the cast: -112.7
    // gives 112, then 12, then "th".
    return suffixFor(static_cast<unsigned long long>(std::fmod(std::fabs(std::trunc(number)), 100.0)));
}

std::string ordinal(std::string_view number)
{
    // The integer of the leading digits, after blanks and a sign; only its last two digits
    // decide the suffix.
    std::size_t i = 0;
    // Skips leading spaces and the control characters from tab through carriage return, then one
    // sign.
    while (i < number.size() && (number[i] == ' ' || (number[i] >= '\t' && number[i] <= '\r')))
        ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        ++i;
    unsigned long long lastTwo = 0;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        // A single underscore between two digits is a separator and is skipped: "1_012" counts as
        // 1012, so "th".
        if (c == '_' && i + 1 < number.size() && i > 0 && number[i - 1] >= '0' && number[i - 1] <= '9'
            && number[i + 1] >= '0' && number[i + 1] <= '9')
            continue;
        if (c < '0' || c > '9')
            break;
        // Only the value modulo 100 is kept, so any number of digits fits. The first non-digit
        // ends the scan, and "" or "abc" counts as 0.
        lastTwo = (lastTwo * 10 + static_cast<unsigned>(c - '0')) % 100;
    }
    return suffixFor(lastTwo);
}

std::string ordinalize(std::string_view number)
{
    return std::string(number) + ordinal(number);
}

std::string ordinalize(double number)
{
    // The suffix comes first so that a NaN or an infinity raises before any formatting.
    const auto suffix = ordinal(number);
    return runtime::Value::formatFloat(number) + suffix;
}

std::string const_regexp(std::string_view camel_cased_word)
{
    std::vector<std::string_view> names;
    std::size_t start = 0;
    // Splits on every "::": "Foo::Bar::Baz" gives three names.
    while (true) {
        const auto at = camel_cased_word.find("::", start);
        if (at == std::string_view::npos) {
            names.push_back(camel_cased_word.substr(start));
            break;
        }
        names.push_back(camel_cased_word.substr(start, at - start));
        start = at + 2;
    }
    // Splitting drops empty pieces at the end.
    while (!names.empty() && names.back().empty())
        names.pop_back();
    if (names.empty())
        return {};
    std::string value(names.back());
    // Built from the right, each earlier name wrapped around the pattern so far. Empty names in
    // the middle, such as one left by a leading "::", are skipped.
    for (auto it = names.rbegin() + 1; it != names.rend(); ++it) {
        if (it->empty())
            continue;
        value = std::string(*it) + "(::" + value + ")?";
    }
    return value;
}

} // namespace qw::support

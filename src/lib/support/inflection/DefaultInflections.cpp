/*
 * Fills an inflection store with the default English rules: plural and singular regular-expression
 * rules, irregular word pairs, uncountable words and one acronym. Every pattern except the first
 * plural one is case-insensitive. Replacements use \1-style groups, so captured letters keep their
 * case; a match of "Octopus" against (octop|vir)us$ gives "Octopi".
 */
#include "lib/support/inflection/Inflections.h"

namespace qw::support {

void loadDefaultInflections(Inflections& store)
{
    const auto i = Regex::ignore_case;

    // The bare end anchor matches every word, so this rule simply appends "s".
    store.plural(rx("$"), "s");
    store.plural(rx("s$", i), "s");
    store.plural(rx("^(ax|test)is$", i), "\\1es");
    store.plural(rx("(octop|vir)us$", i), "\\1i");
    store.plural(rx("(octop|vir)i$", i), "\\1i");
    store.plural(rx("(alias|status)$", i), "\\1es");
    store.plural(rx("(bu)s$", i), "\\1ses");
    store.plural(rx("(buffal|tomat)o$", i), "\\1oes");
    store.plural(rx("([ti])um$", i), "\\1a");
    store.plural(rx("([ti])a$", i), "\\1a");
    store.plural(rx("sis$", i), "ses");
    // Only one of the two groups takes part in a match, and the other expands to nothing: "knife"
    // gives "knives" and "wolf" gives "wolves".
    store.plural(rx("(?:([^f])fe|([lr])f)$", i), "\\1\\2ves");
    store.plural(rx("(hive)$", i), "\\1s");
    // Needs a consonant or "qu" before the final y: "query" gives "queries", while "day" does not
    // match.
    store.plural(rx("([^aeiouy]|qu)y$", i), "\\1ies");
    store.plural(rx("(x|ch|ss|sh)$", i), "\\1es");
    store.plural(rx("(matr|vert|ind)(?:ix|ex)$", i), "\\1ices");
    store.plural(rx("^(m|l)ouse$", i), "\\1ice");
    store.plural(rx("^(m|l)ice$", i), "\\1ice");
    store.plural(rx("^(ox)$", i), "\\1en");
    store.plural(rx("^(oxen)$", i), "\\1");
    store.plural(rx("(quiz)$", i), "\\1zes");

    store.singular(rx("s$", i), "");
    // Keeps a double s unchanged, so a word such as "class" matches here and stays whole.
    store.singular(rx("(ss)$", i), "\\1");
    store.singular(rx("(n)ews$", i), "\\1ews");
    store.singular(rx("([ti])a$", i), "\\1um");
    store.singular(rx("((a)naly|(b)a|(d)iagno|(p)arenthe|(p)rogno|(s)ynop|(t)he)(sis|ses)$", i), "\\1sis");
    store.singular(rx("(^analy)(sis|ses)$", i), "\\1sis");
    // Example: "knives" gives "knife" under this rule.
    store.singular(rx("([^f])ves$", i), "\\1fe");
    store.singular(rx("(hive)s$", i), "\\1");
    store.singular(rx("(tive)s$", i), "\\1");
    store.singular(rx("([lr])ves$", i), "\\1f");
    store.singular(rx("([^aeiouy]|qu)ies$", i), "\\1y");
    store.singular(rx("(s)eries$", i), "\\1eries");
    store.singular(rx("(m)ovies$", i), "\\1ovie");
    store.singular(rx("(x|ch|ss|sh)es$", i), "\\1");
    // Anchored at the start, so only the whole words "mice" and "lice" match.
    store.singular(rx("^(m|l)ice$", i), "\\1ouse");
    store.singular(rx("(bus)(es)?$", i), "\\1");
    store.singular(rx("(o)es$", i), "\\1");
    store.singular(rx("(shoe)s$", i), "\\1");
    store.singular(rx("(cris|test)(is|es)$", i), "\\1is");
    store.singular(rx("^(a)x[ie]s$", i), "\\1xis");
    store.singular(rx("(octop|vir)(us|i)$", i), "\\1us");
    store.singular(rx("(alias|status)(es)?$", i), "\\1");
    store.singular(rx("^(ox)en", i), "\\1");
    store.singular(rx("(vert|ind)ices$", i), "\\1ex");
    store.singular(rx("(matr)ices$", i), "\\1ix");
    store.singular(rx("(quiz)zes$", i), "\\1");
    store.singular(rx("(database)s$", i), "\\1");

    // Each pair is given as the singular first, then the plural.
    store.irregular("person", "people");
    store.irregular("man", "men");
    store.irregular("child", "children");
    store.irregular("sex", "sexes");
    store.irregular("move", "moves");
    store.irregular("cow", "kine");
    store.irregular("zombie", "zombies");

    store.uncountable({ "equipment", "information", "rice", "money", "species", "series", "fish", "sheep", "jeans",
                        "police" });

    store.acronym("UI");
}

} // namespace qw::support

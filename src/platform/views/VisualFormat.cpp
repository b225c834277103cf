/*
 * Turns a visual-format string into layout constraints in two stages. First, an anonymous Parser
 * walks the text once, left to right, and fills two parallel lists: the elements (named views or
 * superview edges) and the connections between neighbours. Then constraints() reads those lists
 * and emits each element's size constraints, then the spacing for each connection, and finally
 * alignment constraints for the option bits that are set. The Parser keeps a single cursor into
 * the text. Any error throws runtime::ArgumentError, with the cursor moved back to the start of
 * the bad token so the message points at it.
 */
#include "platform/views/VisualFormat.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "platform/views/View.h"
#include "runtime/ArgumentError.h"

namespace qw::platform {

namespace {

// One comparison from a size list or a spacing. It compares either with constant or, when view is
// set, with that view's size, in which case constant goes unused. The defaults read as "== 0" at
// required priority.
struct Predicate {
    LayoutRelation relation = LayoutRelation::Equal;
    double constant = 0;
    std::shared_ptr<View> view; // a size equal to this view's
    double priority = LayoutPriority::Required;
};

// A size list only comes from a "(...)" written right after the view's name inside the brackets.
struct Element {
    std::shared_ptr<View> view; // null for the superview's edge
    std::vector<Predicate> size;
};

// Touching means there is no '-'. Standard is a bare '-'. Given is a written spacing, and only
// Given fills predicates; constraints() adds the implied gap for the other two kinds.
struct Connection {
    enum Kind { Touching, Standard, Given } kind = Touching;
    std::vector<Predicate> predicates;
};

class Parser {
public:
    Parser(std::string_view text, const VisualFormat::Metrics& metrics, const VisualFormat::Views& views)
        : m_text(text)
        , m_metrics(metrics)
        , m_views(views)
    {
    }

    // Set only by a "V:" prefix; a format with no prefix is laid out horizontally.
    bool vertical = false;
    std::vector<Element> elements;
    // For "|-[a]-10-[b]|" the elements are {edge, a, b, edge} and the connections are {Standard,
    // Given 10, Touching}: one fewer connection than elements.
    std::vector<Connection> connections; // connections[i] joins elements i and i + 1

    // Reads an optional prefix, an optional leading "|" with its connection, then one or more
    // bracketed views joined by connections, then an optional trailing "|". Anything after that
    // final "|" fails.
    void parse()
    {
        if (m_text.starts_with("H:") || m_text.starts_with("V:")) {
            vertical = m_text[0] == 'V';
            m_pos = 2;
        }
        if (accept('|')) {
            elements.push_back({});
            connections.push_back(connection());
        }
        for (;;) {
            expect('[', "a view in brackets");
            elements.push_back(viewElement());
            if (atEnd())
                break;
            connections.push_back(connection());
            if (accept('|')) {
                elements.push_back({});
                if (!atEnd())
                    fail("the end of the format after the superview's edge");
                break;
            }
        }
    }

private:
    // End of input also makes peek() return '\0', which no accept() or test ever matches.
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool accept(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void expect(char c, const char* what)
    {
        if (!accept(c))
            fail(what);
    }

    // The position is the cursor, 0-based, in the whole text. For "V:[a" the missing bracket
    // reports "expected ']' at position 4, found the end".
    [[noreturn]] void fail(const std::string& expected) const
    {
        std::string found = atEnd() ? std::string("the end") : "'" + std::string(1, m_text[m_pos]) + "'";
        throw runtime::ArgumentError("Unable to read the visual format \"" + std::string(m_text) + "\": expected " + expected
                                     + " at position " + std::to_string(m_pos) + ", found " + found);
    }

    static bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
    static bool numberStart(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'; }

    std::string name()
    {
        std::size_t start = m_pos;
        if (!nameStart(peek()))
            fail("a name");
        while (nameChar(peek()))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }

    // A leading '+' is stepped over by hand because std::from_chars rejects it, while '-' is left
    // to from_chars. On failure the cursor goes back before any '+' so the error points at the
    // token.
    double number()
    {
        std::size_t start = m_pos;
        if (peek() == '+')
            ++m_pos;
        const char* begin = m_text.data() + m_pos;
        double value = 0;
        auto [end, error] = std::from_chars(begin, m_text.data() + m_text.size(), value);
        if (error != std::errc() || end == begin) {
            m_pos = start;
            fail("a number");
        }
        m_pos += static_cast<std::size_t>(end - begin);
        return value;
    }

    double metric()
    {
        std::size_t start = m_pos;
        // The cursor has already moved past the name here; it is rewound on a miss so the error
        // names where the unknown metric begins.
        std::string key = name();
        auto it = m_metrics.find(key);
        if (it == m_metrics.end()) {
            m_pos = start;
            fail("a metric (\"" + key + "\" is not one)");
        }
        return it->second;
    }

    // A leading letter or '_' selects a metric lookup, and anything else is read as a number. This
    // serves priorities and bare spacings such as "-gap-", where no view may appear.
    double constantOrMetric() { return nameStart(peek()) ? metric() : number(); }

    // relation? (constant | metric | view) ('@' priority)?
    Predicate predicate(bool viewsAllowed)
    {
        Predicate p;
        // The relation is optional and defaults to Equal. A lone '=' or '<' matches none of the
        // prefixes and then fails as "a number, a metric or a view".
        if (m_text.substr(m_pos).starts_with("==")) {
            m_pos += 2;
        } else if (m_text.substr(m_pos).starts_with(">=")) {
            p.relation = LayoutRelation::GreaterThanOrEqual;
            m_pos += 2;
        } else if (m_text.substr(m_pos).starts_with("<=")) {
            p.relation = LayoutRelation::LessThanOrEqual;
            m_pos += 2;
        }
        // Metrics are looked up before views, so a metric hides a view of the same name. View
        // names are accepted only inside a view's own size list.
        if (nameStart(peek())) {
            std::size_t start = m_pos;
            std::string key = name();
            if (auto m = m_metrics.find(key); m != m_metrics.end()) {
                p.constant = m->second;
            } else if (auto v = m_views.find(key); viewsAllowed && v != m_views.end()) {
                p.view = v->second;
            } else {
                m_pos = start;
                fail(viewsAllowed ? "a metric or a view (\"" + key + "\" is neither)" : "a metric (\"" + key + "\" is not one)");
            }
        } else if (numberStart(peek())) {
            p.constant = number();
        } else {
            fail("a number, a metric or a view");
        }
        // The priority follows the whole predicate, e.g. ">=50@750", and may itself be a metric
        // name.
        if (accept('@'))
            p.priority = constantOrMetric();
        return p;
    }

    // The caller has already consumed the '('. A list needs at least one predicate, and a trailing
    // ',' fails at the next predicate.
    std::vector<Predicate> predicateList(bool viewsAllowed)
    {
        std::vector<Predicate> list{predicate(viewsAllowed)};
        while (accept(','))
            list.push_back(predicate(viewsAllowed));
        expect(')', "')' or ','");
        return list;
    }

    Element viewElement()
    {
        std::size_t start = m_pos;
        std::string key = name();
        auto it = m_views.find(key);
        // A name mapped to a null view in the dictionary is rejected just like an absent one.
        if (it == m_views.end() || !it->second) {
            m_pos = start;
            fail("a view of the dictionary (\"" + key + "\" is not one)");
        }
        Element e{it->second, {}};
        if (accept('('))
            e.size = predicateList(true);
        expect(']', "']'");
        return e;
    }

    Connection connection()
    {
        Connection c;
        if (!accept('-'))
            return c; // touching
        // A bare dash is recognised only when the next character opens a view or is the closing
        // "|"; any other character must begin a spacing.
        if (peek() == '[' || peek() == '|') {
            c.kind = Connection::Standard;
            return c;
        }
        c.kind = Connection::Given;
        if (accept('('))
            c.predicates = predicateList(false);
        else
            c.predicates.push_back({LayoutRelation::Equal, constantOrMetric(), nullptr, LayoutPriority::Required});
        expect('-', "'-' after the spacing");
        return c;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    const VisualFormat::Metrics& m_metrics;
    const VisualFormat::Views& m_views;
};

} // namespace

std::vector<std::shared_ptr<LayoutConstraint>> VisualFormat::constraints(std::string_view format, std::uint64_t options,
                                                                         const Metrics& metrics, const Views& views)
{
    Parser parser(format, metrics, views);
    // Parsing finishes, and throws on any error, before a single constraint is built, so a bad
    // format never yields a partial list.
    parser.parse();
    const bool vertical = parser.vertical;
    const LayoutAttribute lead = vertical ? LayoutAttribute::Top : LayoutAttribute::Leading;
    const LayoutAttribute trail = vertical ? LayoutAttribute::Bottom : LayoutAttribute::Trailing;
    const LayoutAttribute size = vertical ? LayoutAttribute::Height : LayoutAttribute::Width;

    // "|" means the superview of the view next to it, looked up each time it is needed.
    auto superviewOf = [&](const Element& neighbour) {
        View* parent = neighbour.view ? neighbour.view->superview() : nullptr;
        if (!parent)
            throw runtime::ArgumentError("Unable to use the visual format \"" + std::string(format)
                                         + "\": its \"|\" stands for a superview, and the view next to it has none");
        return parent->sharedFromThis();
    };

    std::vector<std::shared_ptr<LayoutConstraint>> result;
    // Every format constraint passes through here to get its priority. The alignment constraints
    // further down are pushed directly and keep whatever priority make gives them.
    auto add = [&](std::shared_ptr<LayoutConstraint> c, double priority) {
        c->setPriority(priority);
        result.push_back(std::move(c));
    };
    const auto& elements = parser.elements;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        // A size equal to another view's becomes "size == other.size × 1 + 0". A constant becomes
        // "size (relation) constant" with no second item.
        for (const Predicate& p : e.size) {
            if (p.view)
                add(LayoutConstraint::make(e.view, size, p.relation, p.view, size, 1, 0), p.priority);
            else
                add(LayoutConstraint::make(e.view, size, p.relation, nullptr, LayoutAttribute::NotAnAttribute, 1, p.constant), p.priority);
        }
        // The last element has no connection after it, so the loop stops before reading
        // connections[i].
        if (i + 1 == elements.size())
            break;
        const Connection& c = parser.connections[i];
        const Element& next = elements[i + 1];
        bool edge = !e.view || !next.view;
        std::vector<Predicate> gaps = c.predicates;
        // An implied gap is added only when the connection wrote none. Touching gives 0, and
        // Standard gives 20 next to an edge or 8 between views. So in "|-[a]" the constraint is
        // "a.leading == superview.leading + 20".
        if (c.kind != Connection::Given)
            gaps.push_back({LayoutRelation::Equal, c.kind == Connection::Touching ? 0 : edge ? standardEdgeSpacing : standardSpacing,
                            nullptr, LayoutPriority::Required});
        for (const Predicate& gap : gaps) {
            // "later start (relation) earlier end + gap", with the superview's edge as the
            // earlier or the later one.
            if (!e.view)
                add(LayoutConstraint::make(next.view, lead, gap.relation, superviewOf(next), lead, 1, gap.constant), gap.priority);
            else if (!next.view)
                add(LayoutConstraint::make(superviewOf(e), trail, gap.relation, e.view, trail, 1, gap.constant), gap.priority);
            else
                add(LayoutConstraint::make(next.view, lead, gap.relation, e.view, trail, 1, gap.constant), gap.priority);
        }
    }

    struct Alignment {
        Options option;
        LayoutAttribute attribute;
    };
    // The table's order, not the order of the bits, decides the order in which alignment
    // constraints are appended.
    static constexpr Alignment alignments[] = {
        {AlignAllLeft, LayoutAttribute::Left},       {AlignAllRight, LayoutAttribute::Right},
        {AlignAllTop, LayoutAttribute::Top},         {AlignAllBottom, LayoutAttribute::Bottom},
        {AlignAllLeading, LayoutAttribute::Leading}, {AlignAllTrailing, LayoutAttribute::Trailing},
        {AlignAllCenterX, LayoutAttribute::CenterX}, {AlignAllCenterY, LayoutAttribute::CenterY},
        {AlignAllBaseline, LayoutAttribute::Baseline},
    };
    // Edges are left out, so "|[a]|" counts as one view and no option has any effect on it.
    std::vector<std::shared_ptr<View>> inOrder;
    for (const Element& e : elements)
        if (e.view)
            inOrder.push_back(e.view);
    for (const Alignment& a : alignments) {
        // With one view there is nothing to align, whatever the option.
        if (!(options & a.option) || inOrder.size() < 2)
            continue;
        // isHorizontal equal to !vertical would be a perpendicular attribute. For example,
        // AlignAllLeft in an "H:" format is along its own axis and throws.
        if (LayoutConstraint::isHorizontal(a.attribute) != vertical)
            throw runtime::ArgumentError("Unable to use the visual format \"" + std::string(format) + "\": it cannot align its views by "
                                         + std::string(LayoutConstraint::attributeName(a.attribute)) + ", which lies along its own axis");
        // Views are chained pairwise, so three views give two constraints per option: a to b and b
        // to c.
        for (std::size_t i = 0; i + 1 < inOrder.size(); ++i)
            result.push_back(LayoutConstraint::make(inOrder[i], a.attribute, LayoutRelation::Equal, inOrder[i + 1], a.attribute, 1, 0));
    }
    return result;
}

} // namespace qw::platform

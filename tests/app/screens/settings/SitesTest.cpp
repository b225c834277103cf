#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "app/activity/WebServer.h"
#include "app/controls/Palette.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWList.h"
#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWScrollView.h"
#include "app/controls/QWTableView.h"
#include "app/controls/QWTextField.h"
#include "app/day/SiteList.h"
#include "app/screens/settings/DistractingSites.h"
#include "app/screens/settings/SettingsAddSiteLayout.h"
#include "app/screens/settings/SettingsDistractionsLayout.h"
#include "common/LocalHttp.h"
#include "common/SqlColumn.h"
#include "lib/model/sqlite/Database.h"
#include "platform/controls/TextView.h"
#include "platform/views/Window.h"

using namespace qw::testing;
using qw::app::DistractingSites;
using qw::app::SiteList;
using qw::platform::Rect;
using qw::runtime::Value;
using Rows = std::vector<std::string>;

namespace {

class SitesTest : public SettingsFixture {
protected:
    // The settings on the Distractions tab.
    void openTab()
    {
        start();
        showSettings();
        settingsLayout().tabs()->tabButtons()[2]->performClick();
        layOut();
    }
    qw::app::SettingsDistractionsLayout& tab() { return SettingsFixture::tab("settings_distractions").as<qw::app::SettingsDistractionsLayout>(); }
    qw::app::SettingsAddSiteLayout& box() { return *tab().addShell(); }
    std::shared_ptr<qw::platform::View> element(const char* id) { return tab().get(sym(id)).pointerAs<qw::platform::View>(); }
    std::shared_ptr<qw::app::QWButton> button(const char* id) { return tab().get(sym(id)).pointerAs<qw::app::QWButton>(); }
    std::shared_ptr<qw::app::QWButton> boxButton(const char* id) { return box().get(sym(id)).pointerAs<qw::app::QWButton>(); }
    std::shared_ptr<qw::platform::View> shell() { return box().view().pointerAs<qw::platform::View>(); }
    Rows rows() { return tab().list()->data(); }
    std::optional<std::string> stored()
    {
        const Value text = op().getVal("distracting_sites");
        return text.isNil() ? std::nullopt : std::optional(text.toText());
    }
    // Opens the box, puts the text into its field and presses its "Add Site".
    void addThroughTheBox(const std::string& text)
    {
        button("add_site")->performClick();
        box().field()->field()->setStringValue(text);
        boxButton("add_site")->performClick();
        loop_.run_until_idle();
    }
    // A click on a row, or below the rows for none; a row out of view is scrolled to first,
    // as a person does.
    void selectRow(std::optional<std::size_t> row)
    {
        auto& table = *tab().list()->tableView();
        layOut();
        if (row)
            table.scrollRowToVisible(*row);
        const Rect r = row ? table.rectOfRow(*row) : Rect { 5, table.bounds().height() - 3, 1, 1 };
        mouse(qw::platform::Event::Type::LeftMouseDown, table, { r.midX(), r.midY() });
        mouse(qw::platform::Event::Type::LeftMouseUp, table, { r.midX(), r.midY() });
        loop_.run_until_idle();
    }
    bool hidden(const char* id) { return element(id)->isHidden(); }
    // Whether the whole of the list's row stands in the part of the list in view.
    bool inSight(std::size_t row)
    {
        layOut();
        const Rect visible = tab().list()->scrollView()->documentVisibleRect();
        const Rect r = tab().list()->tableView()->rectOfRow(row);
        return r.height() > 0 && r.minY() >= visible.minY() && r.maxY() <= visible.maxY();
    }
    std::shared_ptr<qw::platform::TextView> title() { return settingsLayout().get(sym("title")).pointerAs<qw::platform::TextView>(); }
    // What the endpoint answers as `sites`, from a server started at the first call.
    std::string endpointSites()
    {
        if (!server_) {
            server_ = std::make_unique<qw::app::WebServer>(op(), *qw::app::Globals::work_sesh(), *qw::app::Globals::activity());
            serverPort_ = local_http::free_port();
            server_->set_port(serverPort_);
            if (!server_->start_server())
                return "(not started)";
        }
        httplib::Client client("127.0.0.1", serverPort_);
        auto reply = client.Get("/distracting-sites");
        return reply ? nlohmann::ordered_json::parse(reply->body)["sites"].get<std::string>() : std::string("(no reply)");
    }

private:
    std::unique_ptr<qw::app::WebServer> server_;
    int serverPort_ = 0;
};

// The database file with the pages of one table overwritten, as a damaged disk leaves it,
// until heal() puts them back. Another connection writes a page of its own after each
// change, so that the program's connection reads the file afresh.
class DamagedTable {
public:
    DamagedTable(qw::model::DBHAdapter& adapter, const std::string& table)
        : m_path(adapter.db_path())
    {
        adapter.db().exec("PRAGMA wal_checkpoint(TRUNCATE);");
        const auto pageSize = std::stoul(first_column(m_path, "PRAGMA page_size").at(0));
        const auto root = std::stoul(first_column(m_path, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").at(0));
        m_at = static_cast<std::streamoff>((root - 1) * pageSize);
        m_page.assign(pageSize, '\0');
        std::fstream file(m_path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(m_at);
        file.read(m_page.data(), static_cast<std::streamsize>(m_page.size()));
        file.seekp(m_at);
        const std::string garbage(m_page.size(), '\xa5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
        file.close();
        poke(1);
    }
    ~DamagedTable() { heal(); }
    void heal()
    {
        if (m_page.empty())
            return;
        std::fstream file(m_path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(m_at);
        file.write(m_page.data(), static_cast<std::streamsize>(m_page.size()));
        file.close();
        m_page.clear();
        poke(2);
    }

private:
    void poke(int version) const { qw::model::Database(m_path).exec("PRAGMA user_version = " + std::to_string(version) + ";"); }

    std::filesystem::path m_path;
    std::streamoff m_at = 0;
    std::string m_page;
};

} // namespace

// Where a selected row's site stands in a list changed by another program: found by the
// entries the two lists share at their start and end, then by its text and how many
// entries of that text come before it; nowhere once it is gone.
TEST(DistractingSitesText, ASelectedRowFollowsItsSiteThroughAChangedList)
{
    const std::optional<std::size_t> gone;
    const struct {
        const char* what;
        Rows before;
        Rows after;
        std::size_t row;
        std::optional<std::size_t> follows;
    } cases[] = {
        { "the same list", { "a", "b" }, { "a", "b" }, 1, 1 },
        { "a row past the list", { "a" }, { "a" }, 1, gone },
        { "the list emptied", { "a", "b" }, {}, 0, gone },
        { "the first site removed", { "a", "b", "c" }, { "b", "c" }, 1, 0 },
        { "a site added at the head", { "a", "b" }, { "z", "a", "b" }, 0, 1 },
        { "a site added at the tail", { "a", "b" }, { "a", "b", "z" }, 1, 1 },
        { "the selected site removed", { "a", "b", "c" }, { "a", "c" }, 1, gone },
        { "the head changed, its site selected", { "a", "b", "c" }, { "z", "b", "c" }, 0, gone },
        { "the head changed, a later site selected", { "a", "b", "c" }, { "z", "b", "c" }, 2, 2 },
        { "the tail changed, its site selected", { "a", "b", "c" }, { "a", "b", "z" }, 2, gone },
        { "the tail changed, an earlier site selected", { "a", "b", "c" }, { "a", "b", "z" }, 0, 0 },
        { "two sites swapped", { "a", "b", "c", "d" }, { "a", "c", "b", "d" }, 1, 2 },
        { "the first of two duplicates removed", { "a", "x", "a" }, { "x", "a" }, 0, gone },
        { "after the first of two duplicates was removed", { "a", "x", "a" }, { "x", "a" }, 2, 1 },
        { "the site between two duplicates removed", { "a", "b", "a" }, { "a", "a" }, 2, 1 },
        { "the second of three duplicates, one removed", { "a", "a", "a" }, { "a", "a" }, 1, 1 },
        { "the last of three duplicates, one removed", { "a", "a", "a" }, { "a", "a" }, 2, gone },
        { "duplicates in a changed middle", { "a", "x", "b", "x", "c" }, { "a", "b", "z", "x", "c" }, 3, 3 },
        { "the second of two duplicates in a changed middle", { "q", "x", "b", "x", "c" }, { "z", "b", "x", "x", "y" }, 3, 3 },
        { "one of two duplicates gone from a changed middle: the later one", { "q", "x", "b", "x", "c" }, { "z", "b", "x", "y" }, 3, gone },
        { "one of two duplicates gone from a changed middle: the earlier one", { "q", "x", "b", "x", "c" }, { "z", "b", "x", "y" }, 1, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DistractingSites::followRow(c.before, c.after, c.row), c.follows) << c.what;
}

TEST_F(SitesTest, EveryAdditionAndRemovalLeavesTheRowsEqualToTheStoredEntries)
{
    op().setVal("distracting_sites", Value("a.com,b.com"));
    openTab();
    EXPECT_EQ(rows(), (Rows { "a.com", "b.com" }));
    struct Step {
        const char* typed; // or nothing: Remove on row `remove`
        int remove;
        const char* stored;
    };
    const std::vector<Step> steps {
        { "https://c.com", 0, "a.com,b.com,c.com" },
        { "http://a.com", 0, "a.com,b.com,c.com" }, // a duplicate once the scheme is gone
        { "A.com", 0, "a.com,b.com,c.com,A.com" }, // letter case counts
        { "HTTPS://D.com", 0, "a.com,b.com,c.com,A.com,HTTPS://D.com" },
        { "", 0, "a.com,b.com,c.com,A.com,HTTPS://D.com" }, // empty: nothing
        { "https://", 0, "a.com,b.com,c.com,A.com,HTTPS://D.com" },
        { nullptr, 3, "a.com,b.com,c.com,HTTPS://D.com" },
        { "x.com,y.com", 0, "a.com,b.com,c.com,HTTPS://D.com,x.com,y.com" }, // shows two rows at once
        { nullptr, 5, "a.com,b.com,c.com,HTTPS://D.com,x.com" }, // the selected row's entry
        { "  ", 0, "a.com,b.com,c.com,HTTPS://D.com,x.com" }, // blanks: no site
        { "https://a.com/r?u=http://b", 0, "a.com,b.com,c.com,HTTPS://D.com,x.com,a.com/r?u=http://b" },
        { nullptr, 0, "b.com,c.com,HTTPS://D.com,x.com,a.com/r?u=http://b" },
        // Each site of a comma's text is added as it would be alone: its scheme dropped, and
        // not again when listed already or earlier in the same text.
        { "https://p.example,b.com,p.example,,http://q.example", 0, "b.com,c.com,HTTPS://D.com,x.com,a.com/r?u=http://b,p.example,q.example" },
        { "c.com,q.example", 0, "b.com,c.com,HTTPS://D.com,x.com,a.com/r?u=http://b,p.example,q.example" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed ? step.typed : "remove " + std::to_string(step.remove));
        if (step.typed) {
            addThroughTheBox(step.typed);
        } else {
            selectRow(static_cast<std::size_t>(step.remove));
            button("remove_site")->performClick();
        }
        EXPECT_EQ(stored(), std::optional<std::string>(step.stored));
        EXPECT_EQ(rows(), SiteList::split(step.stored));
        EXPECT_TRUE(shell()->isHidden());
    }
    // Remove without a selected row changes nothing (the seven rows fill the list: none is
    // left to click below them).
    tab().list()->selectRowInPlace(-1);
    button("remove_site")->performClick();
    EXPECT_EQ(rows().size(), 7u);
}

TEST_F(SitesTest, WithoutAStoredListTheTabIsEmptyAndTheFirstAdditionMakesTheRow)
{
    qw::app::KeyVal::model().where({ Value::dictionary({ { sym("key"), Value("distracting_sites") } }) }).first().as<qw::model::Record>().destroy();
    ASSERT_EQ(stored(), std::nullopt);
    openTab();
    EXPECT_EQ(rows(), Rows {});
    tab().removeSite();
    addThroughTheBox("http://news.example");
    EXPECT_EQ(stored(), std::optional<std::string>("news.example"));
    EXPECT_EQ(rows(), (Rows { "news.example" }));
    // Removing the only entry keeps an empty row, so the defaults do not come back.
    selectRow(0);
    tab().removeSite();
    EXPECT_EQ(stored(), std::optional<std::string>(""));
    qw::app::Op another(&defaults_);
    EXPECT_EQ(stored(), std::optional<std::string>(""));
}

TEST_F(SitesTest, TheBoxCoversTheListUntilItClosesAndKeepsItsText)
{
    op().setVal("distracting_sites", Value("a.com"));
    openTab();
    // Places in the tab, from its top-left corner.
    EXPECT_EQ(topDown(*element("sites_select")), (Rect { 0, 45, 350, 162 }));
    EXPECT_EQ(topDown(*element("add_site")), (Rect { 0, 207, 100, 26 }));
    EXPECT_EQ(topDown(*element("remove_site")), (Rect { 100, 207, 100, 26 }));
    EXPECT_EQ(topDown(*shell()), (Rect { 65, 0, 350, 180 }));
    EXPECT_EQ(topDown(*boxButton("cancel")), (Rect { 120, 118, 100, 26 }));
    EXPECT_EQ(topDown(*boxButton("add_site")), (Rect { 230, 118, 100, 26 }));
    // Remove shows only while a row is selected.
    EXPECT_TRUE(hidden("remove_site"));
    selectRow(0);
    EXPECT_FALSE(hidden("remove_site"));
    selectRow(std::nullopt);
    EXPECT_TRUE(hidden("remove_site"));

    button("add_site")->performClick();
    layOut();
    for (const char* id : { "sites_select", "add_site", "remove_site", "sites_label" })
        EXPECT_TRUE(hidden(id)) << id;
    EXPECT_FALSE(shell()->isHidden());
    EXPECT_EQ(box().field()->field()->placeholderString(), "Type a site here");
    // The field has the focus: typing and Return add the site.
    type("b.com\r");
    loop_.run_until_idle();
    EXPECT_EQ(stored(), std::optional<std::string>("a.com,b.com"));
    EXPECT_TRUE(shell()->isHidden());
    EXPECT_FALSE(hidden("remove_site")) << "shown again whatever the selection";

    // Open again: the last text is still there; Cancel stores nothing.
    button("add_site")->performClick();
    EXPECT_EQ(box().field()->field()->stringValue(), "b.com");
    // Another tab, another screen, and back: still open.
    settingsLayout().tabs()->tabButtons()[0]->performClick();
    panel().switchPanelView("home");
    showSettings();
    settingsLayout().tabs()->tabButtons()[2]->performClick();
    layOut();
    EXPECT_FALSE(shell()->isHidden());
    EXPECT_TRUE(hidden("sites_select"));
    box().field()->field()->setStringValue("c.com");
    boxButton("cancel")->performClick();
    EXPECT_EQ(stored(), std::optional<std::string>("a.com,b.com"));
    EXPECT_EQ(rows(), (Rows { "a.com", "b.com" }));
    EXPECT_FALSE(hidden("sites_select"));
}

// The box keeps the site typed last and opens with it selected, so that a site typed at once
// replaces it: two sites typed one after the other are two entries. End, or a click in the
// field, keeps the text, and what is typed then runs on from it.
TEST_F(SitesTest, TheBoxOpensWithTheSiteTypedLastSelectedSoTheNextSiteReplacesIt)
{
    op().setVal("distracting_sites", Value("a.com"));
    openTab();
    auto field = [&] { return box().field()->field(); };
    auto* window = panel().view()->window();
    ASSERT_NE(window, nullptr);
    struct Step {
        const char* name;
        std::function<void()> before; // what the person does before typing
        const char* typed;
        const char* added;
    };
    const std::vector<Step> steps {
        { "the first site", [] {}, "site1.example", "site1.example" },
        { "the next site, typed at once", [] {}, "site2.example", "site2.example" },
        { "after End", [&] { window->sendEvent(qw::platform::Event::key(qw::platform::Event::Type::KeyDown, "", "", qw::platform::KeyCode::End)); },
            "/news", "site2.example/news" },
        { "after a click past the text's end",
            [&] {
                const Rect inside = field()->bounds();
                mouse(qw::platform::Event::Type::LeftMouseDown, *field(), { inside.maxX() - 2, inside.midY() });
                mouse(qw::platform::Event::Type::LeftMouseUp, *field(), { inside.maxX() - 2, inside.midY() });
            },
            "/today", "site2.example/news/today" },
    };
    std::string expected = "a.com";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string kept = field()->stringValue();
        button("add_site")->performClick();
        loop_.run_until_idle();
        EXPECT_EQ(window->firstResponder(), field().get());
        EXPECT_EQ(field()->editor().selectionStart(), 0u);
        EXPECT_EQ(field()->editor().selectionLength(), kept.size());
        step.before();
        type(std::string(step.typed) + "\r");
        loop_.run_until_idle();
        expected += std::string(",") + step.added;
        EXPECT_EQ(stored(), std::optional<std::string>(expected));
        EXPECT_EQ(rows(), SiteList::split(expected));
        EXPECT_TRUE(shell()->isHidden());
    }
}

// The add-site box left open is what the person comes back to: whenever the settings show
// it again (another screen and back, another tab and back), its field has the keyboard with
// the caret after its text, so that typing goes on from what they began. While the box is not
// shown (another tab, the box closed) its field has no keyboard: keys typed then change
// nothing in it and add nothing. The overlay hidden and shown again over the open box leaves
// the caret where it was.
TEST_F(SitesTest, TheBoxLeftOpenHasTheKeyboardWheneverItShowsAndOnlyThen)
{
    using qw::platform::Event;
    op().setVal("distracting_sites", Value("a.com"));
    openTab();
    auto field = [&] { return box().field()->field(); };
    auto* window = panel().view()->window();
    ASSERT_NE(window, nullptr);
    auto key = [&](std::uint16_t code) { window->sendEvent(Event::key(Event::Type::KeyDown, "", "", code)); };
    auto hasKeyboard = [&] { return window->firstResponder() == field().get(); };
    auto caret = [&] { return field()->editor().selectionLength() == 0 ? std::optional(field()->editor().selectionStart()) : std::nullopt; };
    auto leaveAndShowAgain = [&] {
        pressEscape();
        layOut();
        ASSERT_NE(panel().activeViewName(), "settings");
        showSettings();
    };
    auto clickTab = [&](std::size_t index) {
        click(*settingsLayout().tabs()->tabButtons()[index]);
        layOut();
    };

    // Left open with a site half typed, on another screen and back.
    click(*button("add_site"));
    type("news.exam");
    leaveAndShowAgain();
    EXPECT_FALSE(shell()->isHidden());
    EXPECT_TRUE(hasKeyboard()) << "another screen and back";
    EXPECT_EQ(caret(), std::optional<std::size_t>(9));
    type("ple\r");
    EXPECT_EQ(stored(), std::optional<std::string>("a.com,news.example"));
    EXPECT_TRUE(shell()->isHidden());

    // Closed: keys reach the field no more.
    EXPECT_FALSE(hasKeyboard()) << "the box closed";
    type("x\r");
    EXPECT_EQ(stored(), std::optional<std::string>("a.com,news.example"));
    EXPECT_EQ(field()->stringValue(), "news.example");

    // Open on another tab: the field has no keyboard there, and has it again on the
    // Distractions tab, also after the settings were left on another tab.
    click(*button("add_site"));
    type("b.com");
    clickTab(0);
    EXPECT_FALSE(hasKeyboard()) << "another tab";
    type("zz");
    EXPECT_EQ(field()->stringValue(), "b.com");
    leaveAndShowAgain();
    EXPECT_FALSE(hasKeyboard()) << "shown again on another tab";
    clickTab(2);
    EXPECT_TRUE(hasKeyboard()) << "back on the Distractions tab";
    EXPECT_EQ(caret(), std::optional<std::size_t>(5));

    // The overlay hidden and shown again: the caret stays where the person put it.
    key(qw::platform::KeyCode::LeftArrow);
    key(qw::platform::KeyCode::LeftArrow);
    key(qw::platform::KeyCode::LeftArrow);
    key(qw::platform::KeyCode::LeftArrow);
    controller_->deactivateQuin();
    loop_.advance(std::chrono::milliseconds(500));
    controller_->activateQuin();
    layOut();
    EXPECT_TRUE(hasKeyboard()) << "the overlay shown again";
    EXPECT_EQ(caret(), std::optional<std::size_t>(1));
    type("lo");
    EXPECT_EQ(field()->stringValue(), "blo.com");

    // Emptied, then left: the next show gives the empty field the keyboard.
    key(qw::platform::KeyCode::End);
    for (int i = 0; i < 7; ++i)
        key(qw::platform::KeyCode::Delete);
    EXPECT_EQ(field()->stringValue(), "");
    leaveAndShowAgain();
    EXPECT_TRUE(hasKeyboard()) << "emptied, another screen and back";
    EXPECT_EQ(caret(), std::optional<std::size_t>(0));
    type("c.com\r");
    EXPECT_EQ(stored(), std::optional<std::string>("a.com,news.example,c.com"));
}

TEST_F(SitesTest, TheEndpointHandsOnTheListAsItStandsAfterEachChange)
{
    op().setVal("distracting_sites", Value("reddit.com,a.com"));
    openTab();
    EXPECT_EQ(endpointSites(), "reddit.com,a.com");
    addThroughTheBox("https://example.org/r?u=http://b");
    EXPECT_EQ(endpointSites(), "reddit.com,a.com,example.org/r?u=http://b");
    selectRow(0);
    button("remove_site")->performClick();
    EXPECT_EQ(endpointSites(), "a.com,example.org/r?u=http://b");
}

// Blanks (spaces, tabs) around a typed site are no part of it: they go before the scheme
// and the duplicate rules, for a single site and after each comma alike, and blanks and
// commas alone add nothing. Everything else stays as typed. The last site added is the
// selected row.
TEST_F(SitesTest, BlanksAroundATypedSiteAreNoPartOfIt)
{
    op().setVal("distracting_sites", Value("reddit.com"));
    openTab();
    struct Step {
        const char* typed;
        const char* stored;
        const char* selected; // nullptr: nothing added
    };
    const std::vector<Step> steps {
        { "a.example, b.example", "reddit.com,a.example,b.example", "b.example" },
        { "x.example, reddit.com", "reddit.com,a.example,b.example,x.example", "x.example" },
        { "p.example,\thttps://r.example", "reddit.com,a.example,b.example,x.example,p.example,r.example", "r.example" },
        { "  ,  , ", "reddit.com,a.example,b.example,x.example,p.example,r.example", nullptr },
        { " \tx.example\t, https://a.example ", "reddit.com,a.example,b.example,x.example,p.example,r.example", nullptr },
        { " y.example", "reddit.com,a.example,b.example,x.example,p.example,r.example,y.example", "y.example" },
        { "\thttps:// WWW.Z.example/News/ ,", "reddit.com,a.example,b.example,x.example,p.example,r.example,y.example,WWW.Z.example/News/",
            "WWW.Z.example/News/" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        addThroughTheBox(step.typed);
        EXPECT_EQ(stored(), std::optional<std::string>(step.stored));
        EXPECT_EQ(rows(), SiteList::split(step.stored));
        EXPECT_TRUE(shell()->isHidden());
        const std::int64_t selected = tab().list()->selectedRow();
        if (step.selected) {
            ASSERT_GE(selected, 0);
            EXPECT_EQ(rows().at(static_cast<std::size_t>(selected)), step.selected);
        }
    }
}

// An add answers what it did and the sites it stored, in order: none when nothing was new
// or the store did not take them.
TEST_F(SitesTest, AnAddAnswersTheSitesItStored)
{
    op().setVal("distracting_sites", Value("a.example"));
    DistractingSites sites(op());
    using Change = DistractingSites::Change;
    const struct {
        const char* typed;
        Change change;
        Rows added;
    } cases[] = {
        { "https://b.example, c.example", Change::stored, { "b.example", "c.example" } },
        { "c.example,d.example ,d.example,a.example", Change::stored, { "d.example" } },
        { "a.example", Change::unchanged, {} },
        { " ,\t, ", Change::unchanged, {} },
    };
    for (const auto& c : cases) {
        const auto [change, added] = sites.add(c.typed);
        EXPECT_EQ(change, c.change) << c.typed;
        EXPECT_EQ(added, c.added) << c.typed;
    }
    adapter_->db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON key_vals BEGIN SELECT RAISE(ABORT, 'no'); END");
    const auto [change, added] = sites.add("e.example");
    EXPECT_EQ(change, Change::failed);
    EXPECT_EQ(added, Rows {});
    EXPECT_EQ(sites.failure(), "the store refused it");
    EXPECT_EQ(stored(), std::optional<std::string>("a.example,b.example,c.example,d.example"));
}

// A list stored with blanks or a scheme around its entries (earlier, or by another program)
// reads as the sites an add would store, each once: the rows, an add, "Remove Site" and the
// endpoint all see them so. Reading stores nothing; the next change stores the list as read.
TEST_F(SitesTest, AStoredListReadsAsTheSitesAnAddWouldStoreEachOnce)
{
    const struct {
        const char* seeded;
        Rows read;
        const char* listed; // typed: adds nothing
        const char* change; // typed, or nothing: Remove Site on the first row
        const char* stored; // after the change
    } cases[] = {
        { " reddit.com,reddit.com,\ta.example , ,b.example", { "reddit.com", "a.example", "b.example" }, "a.example", nullptr,
            "a.example,b.example" },
        { "p.example, https://r.example", { "p.example", "r.example" }, "r.example", "s.example", "p.example,r.example,s.example" },
        { "p.example, https://r.example,r.example", { "p.example", "r.example" }, "https://r.example", nullptr, "r.example" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seeded);
        op().setVal("distracting_sites", Value(c.seeded));
        if (&c == cases) {
            openTab();
        } else {
            panel().switchPanelView("home");
            showSettings();
        }
        EXPECT_EQ(rows(), c.read);
        EXPECT_EQ(endpointSites(), SiteList::join(c.read));
        addThroughTheBox(c.listed);
        EXPECT_EQ(stored(), std::optional<std::string>(c.seeded)) << "a listed site was added again";
        EXPECT_EQ(rows(), c.read);

        if (c.change) {
            addThroughTheBox(c.change);
        } else {
            selectRow(0);
            button("remove_site")->performClick();
        }
        EXPECT_EQ(stored(), std::optional<std::string>(c.stored));
        EXPECT_EQ(rows(), SiteList::split(c.stored));
        EXPECT_EQ(endpointSites(), c.stored);
    }
}

// A site the store cannot take (another program holds the database, the disk is full, the
// store refuses it): nothing reaches the window's event handler; the box stays open with the
// site in its field, which keeps the keyboard, and the title above the tabs says why in the
// failure texts' red; Return tries again. A removal the store refuses leaves the entry in the
// list. The rows are what is stored throughout.
TEST_F(SitesTest, AChangeTheStoreCannotTakeIsSaidAboveTheTabsAndTheRowsStayAsStored)
{
    op().setVal("distracting_sites", Value("a.com,b.com"));
    openTab();
    adapter_->set_busy_timeout(std::chrono::milliseconds(20));
    auto title = settingsLayout().get(sym("title")).pointerAs<qw::platform::TextView>();
    enum class Fault { held, full, refused };
    struct Case {
        const char* name;
        Fault fault;
        const char* why;
    };
    // A site long enough to need pages of its own, which a full disk cannot give.
    const std::string longSite = "c.com/" + std::string(6000, 'x');
    const std::vector<Case> cases { { "held", Fault::held, "the database is in use by another program" },
        { "full", Fault::full, "the disk is full" }, { "refused", Fault::refused, "the store refused it" } };
    std::string expected = "a.com,b.com";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<qw::model::Database> other;
        auto fail = [&] {
            if (c.fault == Fault::held) {
                other.emplace(adapter_->db_path());
                other->exec("BEGIN EXCLUSIVE;");
            } else if (c.fault == Fault::full) {
                adapter_->db().exec("PRAGMA wal_checkpoint(TRUNCATE);");
                const std::string pages = column_of("PRAGMA page_count").at(0);
                adapter_->db().exec("PRAGMA max_page_count = " + pages + ";");
            } else {
                adapter_->db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON key_vals BEGIN SELECT RAISE(ABORT, 'no'); END");
            }
        };
        auto heal = [&] {
            if (other)
                other->exec("ROLLBACK;");
            other.reset();
            adapter_->db().exec("PRAGMA max_page_count = 1073741823;");
            adapter_->db().exec("DROP TRIGGER IF EXISTS refuse;");
        };
        const std::string site = c.fault == Fault::full ? longSite : std::string("c-") + c.name + ".com";
        fail();
        button("add_site")->performClick();
        box().field()->field()->setStringValue(site);
        EXPECT_NO_THROW(type("\r"));
        loop_.run_until_idle();
        EXPECT_EQ(stored(), std::optional<std::string>(expected));
        EXPECT_EQ(rows(), SiteList::split(expected));
        EXPECT_FALSE(shell()->isHidden()) << "the box closed";
        EXPECT_EQ(box().field()->field()->stringValue(), site);
        EXPECT_EQ(title->string(), "The site could not be added: " + std::string(c.why) + ". Return tries again.");
        EXPECT_EQ(title->textColor(), qw::app::Palette::Warning);
        // Return again in the same field, once the store takes it.
        heal();
        type("\r");
        loop_.run_until_idle();
        expected += "," + site;
        EXPECT_EQ(stored(), std::optional<std::string>(expected));
        EXPECT_EQ(rows(), SiteList::split(expected));
        EXPECT_TRUE(shell()->isHidden());
        EXPECT_EQ(title->string(), "Quindleway Settings");

        // Removing the entry just added (a full disk lets a list shrink: SQLite's page limit
        // cannot stand for it here).
        if (c.fault == Fault::full)
            continue;
        fail();
        selectRow(rows().size() - 1);
        EXPECT_NO_THROW(button("remove_site")->performClick());
        EXPECT_EQ(stored(), std::optional<std::string>(expected));
        EXPECT_EQ(rows(), SiteList::split(expected));
        EXPECT_EQ(title->string(), "The site could not be removed: " + std::string(c.why) + ". The list shows what is stored.");
        heal();
        button("remove_site")->performClick();
        expected = expected.substr(0, expected.rfind(','));
        EXPECT_EQ(stored(), std::optional<std::string>(expected));
        EXPECT_EQ(rows(), SiteList::split(expected));
        EXPECT_EQ(title->string(), "Quindleway Settings");
    }
    // Cancel after a refusal ends what the title said about it.
    adapter_->db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON key_vals BEGIN SELECT RAISE(ABORT, 'no'); END");
    addThroughTheBox("d.com");
    EXPECT_FALSE(shell()->isHidden());
    boxButton("cancel")->performClick();
    EXPECT_EQ(title->string(), "Quindleway Settings");
    EXPECT_TRUE(log_.contains("The distracting sites could not be stored"));
}

// "Add Site" selects the new site and scrolls it into view, whatever row was selected and
// wherever the list stood: "Remove Site", shown when the box closes, then takes that site.
// Sites typed with commas leave the last one they added selected.
TEST_F(SitesTest, AnAddedSiteIsSelectedInSightAndRemoveSiteTakesIt)
{
    Rows many;
    for (int i = 0; i < 12; ++i)
        many.push_back("site" + std::to_string(i) + ".example");
    struct Case {
        const char* name;
        std::size_t sites; // a list of 3 fits the view; one of 12 does not (six rows and a half show)
        std::optional<std::size_t> selected; // the row clicked before "Add Site"
        const char* typed;
        Rows added;
    };
    const std::vector<Case> cases {
        { "short, none selected", 3, std::nullopt, "https://new.example", { "new.example" } },
        { "short, first selected", 3, 0, "https://new.example", { "new.example" } },
        { "long, none selected", 12, std::nullopt, "https://new.example", { "new.example" } },
        { "long, first selected", 12, 0, "https://new.example", { "new.example" } },
        { "long, scrolled, none selected", 12, std::nullopt, "https://new.example", { "new.example" } },
        { "short, first selected, two sites", 3, 0, "p.example,q.example", { "p.example", "q.example" } },
        { "long, first selected, two sites", 12, 0, "p.example,https://q.example", { "p.example", "q.example" } },
        { "long, first selected, the last site listed already", 12, 0, "p.example,site0.example", { "p.example" } },
    };
    bool opened = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows before(many.begin(), many.begin() + static_cast<std::ptrdiff_t>(c.sites));
        op().setVal("distracting_sites", Value(SiteList::join(before)));
        if (!opened) {
            openTab();
            opened = true;
        } else {
            tab().reloadSites();
        }
        tab().list()->scrollView()->scrollToPoint({ 0, std::string(c.name).find("scrolled") != std::string::npos ? 50.0 : 0.0 });
        if (c.selected)
            selectRow(c.selected);
        ASSERT_EQ(tab().list()->selectedRow(), c.selected ? static_cast<std::int64_t>(*c.selected) : -1);

        addThroughTheBox(c.typed);
        Rows after = before;
        after.insert(after.end(), c.added.begin(), c.added.end());
        ASSERT_EQ(rows(), after);
        const std::size_t last = after.size() - 1;
        EXPECT_EQ(tab().list()->selectedRow(), static_cast<std::int64_t>(last)) << "the new site is not the selected row";
        EXPECT_TRUE(inSight(last)) << "the new site is out of view";
        EXPECT_FALSE(hidden("remove_site"));

        button("remove_site")->performClick();
        after.pop_back();
        EXPECT_EQ(stored(), std::optional<std::string>(SiteList::join(after)));
        EXPECT_EQ(rows(), after);
        EXPECT_TRUE(hidden("remove_site")) << "the selection went with the row";
    }
}

// A stored list that cannot be read (its table's pages overwritten, or its table gone): the
// title above the tabs says so in the failure texts' red, on every tab, and the list shows no
// rows, until a read succeeds: at the next show of the settings, or at the next change of the
// list. Adding and removing say why they failed as before; once the box closes, the title
// says again that the list could not be read.
TEST_F(SitesTest, AStoredListThatCannotBeReadIsSaidAboveTheTabsAndNoRowsShow)
{
    struct Case {
        const char* name;
        const char* why;
    };
    const std::vector<Case> cases { { "damaged", "the database file is damaged" }, { "gone", "the store refused it" } };
    op().setVal("distracting_sites", Value("a.com,b.com"));
    start();
    std::string expected = "a.com,b.com";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DamagedTable> damaged;
        auto fail = [&] {
            if (std::string(c.name) == "damaged")
                damaged.emplace(*adapter_, "key_vals");
            else
                adapter_->db().exec("ALTER TABLE key_vals RENAME TO key_vals_away;");
        };
        auto heal = [&] {
            if (damaged)
                damaged.reset();
            else
                adapter_->db().exec("ALTER TABLE key_vals_away RENAME TO key_vals;");
        };
        const std::string unread = "The distracting sites could not be read: " + std::string(c.why) + ". The list shows none.";
        auto expectUnread = [&](const char* where) {
            EXPECT_EQ(title()->string(), unread) << where;
            EXPECT_EQ(title()->textColor(), qw::app::Palette::Warning) << where;
            EXPECT_EQ(rows(), Rows {}) << where;
        };

        if (&c == &cases.front()) {
            // The first show builds the tab, which reads the list.
            fail();
            showSettings();
            expectUnread("general tab");
            settingsLayout().tabs()->tabButtons()[2]->performClick();
            layOut();
            expectUnread("distractions tab");
            EXPECT_TRUE(hidden("remove_site"));
            // A setting stored on another tab leaves the title saying it.
            settingsLayout().tabs()->tabButtons()[0]->performClick();
            choose(*popUp("settings_general", "canTrack_select"), 1);
            expectUnread("after a setting was stored");
            settingsLayout().tabs()->tabButtons()[2]->performClick();
        } else {
            showSettings();
            ASSERT_EQ(rows(), SiteList::split(expected));
            fail();
        }
        // Adding cannot read the list either: the box says why while it is open.
        addThroughTheBox("c.com");
        EXPECT_FALSE(shell()->isHidden());
        EXPECT_EQ(title()->string(), "The site could not be added: " + std::string(c.why) + ". Return tries again.");
        EXPECT_EQ(rows(), Rows {});
        boxButton("cancel")->performClick();
        expectUnread("after the box closed");
        panel().switchPanelView("home");
        showSettings();
        expectUnread("shown again, still unreadable");

        heal();
        panel().switchPanelView("home");
        showSettings();
        EXPECT_EQ(title()->string(), "Quindleway Settings");
        EXPECT_EQ(rows(), SiteList::split(expected));

        // Unreadable while the rows show: a removal empties them and says why.
        selectRow(0);
        fail();
        button("remove_site")->performClick();
        expectUnread("after a removal");
        EXPECT_TRUE(hidden("remove_site"));
        heal();
        // The next change reads the list again.
        addThroughTheBox("c-" + std::string(c.name) + ".com");
        expected += ",c-" + std::string(c.name) + ".com";
        EXPECT_EQ(stored(), std::optional<std::string>(expected));
        EXPECT_EQ(rows(), SiteList::split(expected));
        EXPECT_EQ(title()->string(), "Quindleway Settings");
    }
    EXPECT_TRUE(log_.contains("The distracting sites could not be read"));
}

// Every show of the settings reads the stored list again: rows read at an earlier show do not
// stand for a list that can no longer be read, which the title says in red from the first
// show after the damage. Rows that are still the stored entries keep their selection.
TEST_F(SitesTest, EveryShowOfTheSettingsReadsTheStoredListAgain)
{
    op().setVal("distracting_sites", Value("a.com,b.com"));
    openTab();
    selectRow(1);
    auto showAgain = [&] {
        panel().switchPanelView("home");
        showSettings();
    };
    showAgain();
    EXPECT_EQ(rows(), (Rows { "a.com", "b.com" }));
    EXPECT_EQ(tab().list()->selectedRow(), 1);
    EXPECT_FALSE(hidden("remove_site"));
    op().setVal("distracting_sites", Value("a.com,b.com,c.com"));
    showAgain();
    EXPECT_EQ(rows(), (Rows { "a.com", "b.com", "c.com" }));
    {
        DamagedTable damaged(*adapter_, "key_vals");
        showAgain();
        EXPECT_EQ(title()->string(), "The distracting sites could not be read: the database file is damaged. The list shows none.");
        EXPECT_EQ(title()->textColor(), qw::app::Palette::Warning);
        EXPECT_EQ(rows(), Rows {});
        EXPECT_TRUE(hidden("remove_site"));
        EXPECT_TRUE(log_.contains("The distracting sites could not be read"));
    }
    showAgain();
    EXPECT_EQ(title()->string(), "Quindleway Settings");
    EXPECT_EQ(rows(), (Rows { "a.com", "b.com", "c.com" }));
}

// A row selected, the settings left, and the stored list changed meanwhile (by another
// program): at the next show the selection is on the same site wherever it now stands, or
// on no row when its site is gone, and "Remove Site" removes that site. Following it never
// scrolls the list: the rows under a still pointer stay where they are.
TEST_F(SitesTest, ASelectionFollowsItsSiteWhenTheStoredListChanged)
{
    struct Case {
        const char* name;
        const char* before;
        std::size_t selected;
        const char* changed; // stored while the settings were left
        std::int64_t selectedAfter; // -1: none
        const char* afterRemove; // nullptr: Remove Site is not offered
    };
    const std::vector<Case> cases {
        { "the first site removed", "a.com,b.com,c.com,d.com", 2, "b.com,c.com,d.com", 1, "b.com,d.com" },
        { "the selected site removed", "a.com,b.com,c.com,d.com", 2, "a.com,b.com,d.com", -1, nullptr },
        { "sites added before it", "a.com,b.com,c.com", 1, "x.com,y.com,a.com,b.com,c.com", 3, "x.com,y.com,a.com,c.com" },
        { "the list turned round", "a.com,b.com,c.com", 0, "c.com,b.com,a.com", 2, "c.com,b.com" },
        // A site stored twice shows once, and removing it removes every copy.
        { "its text added again before it, with a blank", "a.com,b.com,c.com", 2, " c.com,a.com,b.com,c.com", 0, "a.com,b.com" },
        { "its text stored twice, one copy removed", "a.com,b.com,a.com", 0, "b.com,a.com", 1, "b.com" },
        { "all gone", "a.com,b.com", 1, "", -1, nullptr },
    };
    bool opened = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        op().setVal("distracting_sites", Value(c.before));
        if (!opened) {
            openTab();
            opened = true;
        } else {
            showSettings();
        }
        ASSERT_EQ(rows(), SiteList::split(c.before));
        selectRow(c.selected);
        pressEscape();
        layOut();
        ASSERT_NE(panel().activeViewName(), "settings");
        op().setVal("distracting_sites", Value(c.changed));
        showSettings();
        EXPECT_EQ(rows(), SiteList::split(c.changed));
        EXPECT_EQ(tab().list()->selectedRow(), c.selectedAfter);
        EXPECT_EQ(hidden("remove_site"), c.afterRemove == nullptr);
        if (c.afterRemove) {
            button("remove_site")->performClick();
            EXPECT_EQ(stored(), std::optional<std::string>(c.afterRemove));
        }
        pressEscape();
        layOut();
    }

    // A long list scrolled to its end, its last row selected; three sites added at its top
    // meanwhile: the selection follows its site, and the list stays where it was scrolled.
    Rows many;
    for (int i = 0; i < 12; ++i)
        many.push_back("site" + std::to_string(i) + ".example");
    op().setVal("distracting_sites", Value(SiteList::join(many)));
    showSettings();
    selectRow(11);
    layOut();
    const Rect scrolled = tab().list()->scrollView()->documentVisibleRect();
    ASSERT_GT(scrolled.minY(), 0);
    pressEscape();
    layOut();
    op().setVal("distracting_sites", Value("new1.example,new2.example,new3.example," + SiteList::join(many)));
    showSettings();
    EXPECT_EQ(tab().list()->selectedRow(), 14);
    EXPECT_EQ(tab().list()->scrollView()->documentVisibleRect(), scrolled);
}

// The stored list changed by another program while the settings show: "Remove Site"
// removes the site the selected row shows wherever it now stands in the stored list, and
// nothing when it is no longer stored; the rows then show what is stored.
TEST_F(SitesTest, RemoveSiteRemovesTheSiteShownEvenWhenTheStoredListChangedMeanwhile)
{
    struct Case {
        const char* name;
        const char* changed;
        const char* afterRemove;
    };
    const std::vector<Case> cases {
        { "the first site removed", "b.com,c.com,d.com", "b.com,d.com" },
        { "a site added before it", "x.com,a.com,b.com,c.com,d.com", "x.com,a.com,b.com,d.com" },
        { "the site already gone", "a.com,b.com,d.com", "a.com,b.com,d.com" },
    };
    bool opened = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        op().setVal("distracting_sites", Value("a.com,b.com,c.com,d.com"));
        if (!opened) {
            openTab();
            opened = true;
        } else {
            tab().reloadSites();
        }
        selectRow(2);
        op().setVal("distracting_sites", Value(c.changed));
        button("remove_site")->performClick();
        EXPECT_EQ(stored(), std::optional<std::string>(c.afterRemove));
        EXPECT_EQ(rows(), SiteList::split(c.afterRemove));
        EXPECT_EQ(tab().list()->selectedRow(), -1);
        EXPECT_TRUE(hidden("remove_site"));
    }
}

// Every show of the settings reads the stored list once, the first show, which builds the
// tab, included.
TEST_F(SitesTest, EachShowOfTheSettingsReadsTheStoredListOnce)
{
    op().setVal("distracting_sites", Value("a.com,b.com"));
    start();
    // The statements the program's connection runs, with their values in place.
    std::vector<std::string> statements;
    auto record = [](unsigned, void* context, void* statement, void*) {
        if (char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(text);
            sqlite3_free(text);
        }
        return 0;
    };
    sqlite3_trace_v2(adapter_->db().handle(), SQLITE_TRACE_STMT, record, &statements);
    auto readsOfTheList = [&] {
        return std::count_if(statements.begin(), statements.end(),
            [](const std::string& sql) { return sql.find("distracting_sites") != std::string::npos; });
    };
    for (const char* show : { "the first show", "the second show" }) {
        SCOPED_TRACE(show);
        statements.clear();
        showSettings();
        EXPECT_EQ(readsOfTheList(), 1);
        EXPECT_EQ(rows(), (Rows { "a.com", "b.com" }));
        panel().switchPanelView("home");
    }
    sqlite3_trace_v2(adapter_->db().handle(), 0, nullptr, nullptr);
}

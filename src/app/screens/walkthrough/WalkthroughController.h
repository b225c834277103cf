#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/views/ViewController.h"
#include "runtime/Value.h"

namespace qw::app {

class WalkthroughLayout;
class WalkthroughSectionLayout;

// The first-run walkthrough ("walkthrough"): five pages in a row, of which the panel shows
// one at the page's own height. The page reached is stored under "walkthrough" (it only
// grows), and the walkthrough resumes there; the hot-key page moves on when the overlay is
// shown again. Made once by the panel with alloc and init:, after the settings screen.
class WalkthroughController : public platform::ViewController {
public:
    explicit WalkthroughController(runtime::Class& cls) : platform::ViewController(cls) { }
    static runtime::Class& classObject();

    // Makes the layout and the five pages, and builds them.
    void init(runtime::Value panelController);

    void setController(runtime::Value panelController) { m_controller = std::move(panelController); }
    void loadView() override;
    void updateViewConstraints() override;
    void postSwitch();
    void onActivate();

    void nextSection();
    std::int64_t numberOfSections() const;
    void adjustHeight(std::optional<double> height = std::nullopt);
    void shiftSection(const std::string& direction);
    void loadFromLastPage();

    // The pages in order: dictionaries with "view" (the page layout), "id" and "height".
    const runtime::Value& sections() const { return m_sections; }
    const std::shared_ptr<WalkthroughLayout>& layout() const { return m_layout; }
    // The page layout at an index, or of the page shown.
    std::shared_ptr<WalkthroughSectionLayout> section(std::int64_t index) const;
    std::shared_ptr<WalkthroughSectionLayout> currentSection() const;
    std::string currentId() const;

    // The stored progress: the "walkthrough" setting when it is a whole number, else 0.
    static std::int64_t storedProgress();

private:
    runtime::Value sectionEntry(std::int64_t index) const;
    // Stores page `n` as the page reached unless as far was stored before; when the
    // settings cannot be written, page n's title says so. Answers whether the stored
    // progress has reached n.
    bool storeProgress(std::int64_t n);

    runtime::Value m_controller;
    runtime::Value m_sections = runtime::Value::list();
    std::shared_ptr<WalkthroughLayout> m_layout;
};

} // namespace qw::app

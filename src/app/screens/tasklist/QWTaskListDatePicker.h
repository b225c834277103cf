#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controls/QWBox.h"
#include "runtime/Time.h"

namespace qw::layout {
class Constraint;
}
namespace qw::platform {
class TextView;
class TrackingArea;
}

namespace qw::app {

class QWImageButton;
class QWTaskListView;

// The calendar icon after a list's title: today's day number on it; a click opens the
// one shared calendar beside it, and a day picked there (not after tomorrow) retitles
// the list, shows its number and loads it; the calendar closes 250 ms later. The shared
// calendar has one owner at a time, the picker that opened it last: whoever closes it
// (the owner, the delayed close, the other picker, a screen switch) lowers that owner's
// icon and marks it closed.
class QWTaskListDatePicker : public QWBox {
public:
    explicit QWTaskListDatePicker(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWTaskListDatePicker> make(platform::Rect frame = {});
    static void defineClass();
    void initWithFrame(platform::Rect frame);

    void setTitleView(const std::shared_ptr<platform::TextView>& title) { m_title = title; }
    void setBaseLeft(double left) { m_baseLeft = left; }
    void setPaddingLeft(double padding) { m_paddingLeft = padding; }
    void setLeftConstraint(std::shared_ptr<layout::Constraint> constraint) { m_leftConstraint = std::move(constraint); }
    void setTaskList(const std::shared_ptr<QWTaskListView>& list) { m_taskList = list; }

    void updateLeftPositionBasedOnTitle();
    void openDatePicker();
    void closeDatePicker();
    void dateSelected();
    void setDateValue(const runtime::Time& date, bool past = false);
    void makeDateCurrent();
    void changeTitle(const runtime::Time& date);
    // The title of a day: today (as done or to do), yesterday, tomorrow or its short date.
    static std::string titleFor(const runtime::Time& date, bool past);
    // Closes the shared calendar for whichever picker owns it.
    static void closeShared();

    bool isOpen() const { return m_open; }
    bool past() const { return m_past; }
    const std::shared_ptr<QWImageButton>& button() const { return m_button; }
    const std::shared_ptr<platform::TextView>& number() const { return m_num; }

    void mouseMoved(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseDown(const platform::Event&) override { }
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;

private:
    void setNumber(const runtime::Time& date);

    double m_baseLeft = 0;
    double m_paddingLeft = 10;
    bool m_open = false;
    bool m_past = false;
    std::shared_ptr<QWImageButton> m_button;
    std::shared_ptr<platform::TextView> m_num;
    std::shared_ptr<platform::TrackingArea> m_tracking;
    std::weak_ptr<platform::TextView> m_title;
    // The layout that made it keeps it: the constraint holds this view.
    std::weak_ptr<layout::Constraint> m_leftConstraint;
    std::weak_ptr<QWTaskListView> m_taskList;
    std::optional<runtime::Time> m_pickerVal;
};

} // namespace qw::app

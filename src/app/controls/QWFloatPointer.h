#pragma once

#include <memory>
#include <string>

#include "platform/views/View.h"

namespace qw::app {

// The hint box's pointer: a white triangle with a light grey outline pointing left (edge
// "right") or up (edge "bottom") at the hint's target. It lives beside its box in the
// box's parent view.
class QWFloatPointer : public platform::View {
public:
    explicit QWFloatPointer(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWFloatPointer> make(platform::Rect frame = {});
    static void defineClass();

    const std::string& edge() const { return m_edge; }
    void setEdge(std::string edge);

    void drawRect(platform::Painter& painter, const platform::Rect& dirtyRect) override;

private:
    std::string m_edge = "right";
};

} // namespace qw::app

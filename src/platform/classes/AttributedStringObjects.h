#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TextAlignment.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::platform {

// An attributed string as an object of NSAttributedString or NSMutableAttributedString.
// By name, ranges count characters (as [location, length] or a range of indexes) and
// the attribute names are "NSFont", "NSColor" and "NSParagraphStyle".
class AttributedStringObject final : public runtime::Object {
public:
    AttributedStringObject(runtime::Class& cls, AttributedString s);
    AttributedString value;
};

// A paragraph style (NSParagraphStyle, NSMutableParagraphStyle): its alignment.
class ParagraphStyleObject final : public runtime::Object {
public:
    explicit ParagraphStyleObject(runtime::Class& cls);
    TextAlignment alignment = TextAlignment::Natural;
};

runtime::Value attributedStringValue(const AttributedString& s);

// Registers the attributed-string classes (after the controls).
void registerAttributedStringClasses();

} // namespace qw::platform

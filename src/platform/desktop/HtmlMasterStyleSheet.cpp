/*
 * Holds the stylesheet as one constant string that pages start from. It sets what each element is:
 * blocks, list items, table parts, or hidden for head elements. It also sets default margins,
 * heading sizes, emphasis, link colour and list markers.
 */
#include "platform/desktop/HtmlMasterStyleSheet.h"

namespace qw::platform::desktop {

// The css-delimited raw literal needs no escapes and ends only at the closing delimiter, so the
// text begins with a newline. Nested lists get circle markers at two levels and square at three,
// and zero vertical margins. Those selectors outrank the single-list ones by specificity, whatever
// their order. The hr rule's auto margins centre it, and th is both bold and centred.
const char* const htmlMasterStyleSheet = R"css(
html { display: block; position: relative; }
head, style, script, link, meta, title, base, template, noscript { display: none; }
body { display: block; margin: 8px; line-height: normal; }

div, p, address, article, aside, blockquote, center, dl, dd, dt, fieldset, figure, figcaption,
footer, form, header, hgroup, main, nav, section, summary, details, pre, ul, ol, menu, dir, hr {
    display: block;
}
li { display: list-item; }

p, blockquote, figure, dl, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
center { text-align: center; }
address { font-style: italic; }

h1, h2, h3, h4, h5, h6 { display: block; font-weight: bold; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; }

ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ul ul, ul ol ul, ol ol ul { list-style-type: square; }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }

b, strong, th { font-weight: bold; }
i, em, cite, var, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
code, kbd, samp, tt, pre { font-family: monospace; }
pre { white-space: pre; }
nobr { white-space: nowrap; }

a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }

hr { border-style: inset; border-width: 1px; border-color: #999999; margin: 0.5em auto; }
img { display: inline-block; border: none; }

table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }

input, select, textarea, button { display: inline-block; }
)css";

} // namespace qw::platform::desktop

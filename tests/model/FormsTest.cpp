/*
 * Covers Formwork, which turns a model record into a form of titled sections and rows and assigns
 * a filled form back, and InputHelpers, which declares fields on a class and binds the text of
 * tagged views into a model. Model classes come from ArrayModelAdapter with declared columns. The
 * helpers reuse a class already registered under its constant, so repeated calls in one process
 * share its setup. The binding test builds a view tree whose subview tags follow the field order,
 * then binds first without a model and then with one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/model/ArrayModelAdapter.h"
#include "lib/model/Formwork.h"
#include "lib/model/InputHelpers.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/model/Registration.h"
#include "platform/controls/TextField.h"
#include "platform/controls/TextView.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Exception.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/Time.h"

using namespace qw::model;
using qw::runtime::Time;
using qw::runtime::Value;

namespace {

using qw::runtime::sym;

// Builds a dictionary value; with no entries it is empty.
Value dict(std::initializer_list<std::pair<Value, Value>> entries = {})
{
    return Value::dictionary(entries);
}

// Answers the existing class if the ErrandForm constant is already defined, so its columns and
// sections are declared once per process however many tests call this.
qw::runtime::Class& chore_class()
{
    auto& rt = qw::runtime::Runtime::instance();
    if (auto existing = rt.constant("ErrandForm"))
        return existing->as<qw::runtime::Class>();
    auto& cls = ArrayModelAdapter::define("ErrandForm");
    // notes is placed in the details section as a text row, and tag in misc, a section the class
    // never declares.
    ModelClass::of(cls).columns({ dict({ { sym("name"), sym("string") }, { sym("due"), sym("date") }, { sym("done"), sym("boolean") },
        { sym("created_at"), sym("date") },
        { sym("notes"), dict({ { sym("type"), sym("string") }, { sym("formwork"), dict({ { sym("section"), sym("details") }, { sym("type"), sym("text") } }) } }) },
        { sym("tag"), dict({ { sym("type"), sym("string") }, { sym("formwork"), dict({ { sym("section"), sym("misc") } }) } }) } }) });
    Formwork::include_into(cls);
    // Declares details with a title and extra with nothing; in the form, the default section comes
    // first, then details, extra and the undeclared misc.
    cls.self().send("has_formwork_sections", { dict({ { sym("details"), dict({ { sym("title"), "Details" } }) }, { sym("extra"), dict() } }) });
    return cls;
}

std::vector<std::string> keys_of(const Value& rows)
{
    std::vector<std::string> keys;
    // Collects the name of each row's :key symbol, in row order.
    for (const Value& row : rows.asList())
        keys.push_back(row.asDictionary().get(sym("key")).asSymbol().name());
    return keys;
}

Value section(const Value& form, std::size_t i)
{
    return form.asDictionary().get(sym("sections")).asList()[i];
}

} // namespace

TEST(FormworkTest, ARecordBecomesAFormOfSectionsAndRows)
{
    auto& cls = chore_class();
    // 1.5e18 nanoseconds is 1,500,000,000 seconds, the number the due row carries as a double.
    const Time due = Time::from_nanoseconds(1'500'000'000'000'000'000, Time::Kind::Utc);
    Value errand = cls.self().send("new", { dict({ { sym("name"), "post" }, { sym("due"), due }, { sym("done"), true } }) });
    Value form = errand.send("to_formwork", { "ErrandForm" });
    EXPECT_EQ(form.asDictionary().get(sym("title")), Value("ErrandForm"));
    // The four sections are the default one, details, extra and misc.
    ASSERT_EQ(form.asDictionary().get(sym("sections")).asList().size(), 4U);
    Value first = section(form, 0);
    // created_at is left out of the default section unless it is exposed.
    EXPECT_EQ(keys_of(first.asDictionary().get(sym("rows"))), (std::vector<std::string> { "name", "due", "done" }));
    EXPECT_TRUE(first.asDictionary().contains(sym("title")));
    Value due_row = first.asDictionary().get(sym("rows")).asList()[1];
    EXPECT_EQ(due_row.asDictionary().get(sym("value")), Value(1'500'000'000.0));
    EXPECT_EQ(due_row.asDictionary().get(sym("type")), sym("date"));
    // The title is the column name with a capital first letter.
    EXPECT_EQ(due_row.asDictionary().get(sym("title")), Value("Due"));
    // A boolean column becomes a :check row.
    EXPECT_EQ(first.asDictionary().get(sym("rows")).asList()[2].asDictionary().get(sym("type")), sym("check"));

    Value details = section(form, 1);
    EXPECT_EQ(details.asDictionary().get(sym("title")), Value("Details"));
    Value notes = details.asDictionary().get(sym("rows")).asList()[0];
    EXPECT_EQ(notes.asDictionary().get(sym("type")), sym("text"));
    EXPECT_EQ(notes.asDictionary().get(sym("section")), sym("details"));
    // extra was declared without any columns, so its rows are empty.
    EXPECT_TRUE(section(form, 2).asDictionary().get(sym("rows")).asList().empty());
    // A section that the class did not declare is made with its rows.
    EXPECT_EQ(keys_of(section(form, 3).asDictionary().get(sym("rows"))), (std::vector<std::string> { "tag" }));

    // With true, the hidden created_at appears, and the third argument titles the first section.
    Value exposed = errand.send("to_formwork", { "ErrandForm", true, "Main" });
    EXPECT_EQ(keys_of(section(exposed, 0).asDictionary().get(sym("rows"))), (std::vector<std::string> { "name", "due", "done", "created_at" }));
    EXPECT_EQ(section(exposed, 0).asDictionary().get(sym("title")), Value("Main"));
}

TEST(FormworkTest, AFilledFormIsAssignedBack)
{
    auto& cls = chore_class();
    Value errand = cls.self().send("new", { dict({ { sym("name"), "old" }, { sym("done"), true } }) });
    errand.send("to_formwork");
    // name is absent from the data, and due is given as a number of seconds.
    Value data = dict({ { sym("due"), 0 }, { sym("done"), false }, { sym("notes"), "n" } });
    errand.send("from_formwork!", { data });
    // A column absent from the data is cleared to nil.
    EXPECT_TRUE(errand.send("name").isNil());
    EXPECT_EQ(errand.send("due").asTime().to_f(), 0.0);
    // from_formwork! converts the 0 into a Time inside the given dictionary itself.
    EXPECT_TRUE(data.asDictionary().get(sym("due")).isTime());
    EXPECT_EQ(errand.send("notes"), Value("n"));
    // The record is still new: assigning the form does not save it.
    EXPECT_FALSE(errand.as<Record>().new_record() == false);
}

namespace {

// A form controller: a plain object whose `view` holds the form's fields.
qw::runtime::Class& form_class(const char* name)
{
    auto& rt = qw::runtime::Runtime::instance();
    // Reuses the class under this name, so fields added by a test are not declared twice.
    if (auto existing = rt.constant(name))
        return existing->as<qw::runtime::Class>();
    auto& cls = rt.defineClass(name);
    // view answers the @view instance variable, which the test sets to the container of tagged
    // views.
    cls.define("view", [](const qw::runtime::Call& call) { return call.self.asObject().instanceVariable("@view"); });
    InputHelpers::include_into(cls);
    return cls;
}

} // namespace

TEST(FormworkTest, IncludingTheModuleByNameGivesTheFormOperations)
{
    auto& cls = ArrayModelAdapter::define("ParcelByName");
    ModelClass::of(cls).columns({ dict({ { sym("weight"), sym("integer") } }) });
    // Including the constant through the runtime gives the same operations as
    // Formwork::include_into; with only extra declared, the form has two sections.
    cls.self().send("include", { qw::runtime::Runtime::instance().resolveConstant("ModelLayer::Formwork") });
    cls.self().send("has_formwork_sections", { dict({ { sym("extra"), dict({ { sym("title"), "Extra" } }) } }) });
    Value parcel = cls.self().send("new", { dict({ { sym("weight"), 3 } }) });
    Value form = parcel.send("to_formwork", { "Parcel" });
    ASSERT_EQ(form.asDictionary().get(sym("sections")).asList().size(), 2U);
    EXPECT_EQ(keys_of(section(form, 0).asDictionary().get(sym("rows"))), (std::vector<std::string> { "weight" }));
    EXPECT_EQ(section(form, 1).asDictionary().get(sym("title")), Value("Extra"));
    parcel.send("from_formwork!", { dict({ { sym("weight"), 5 } }) });
    EXPECT_EQ(parcel.send("weight"), Value(5));
}

TEST(InputHelpersTest, IncludingTheModuleByNameGivesFieldAndBindingData)
{
    qw::model::registerLibrary();
    auto& rt = qw::runtime::Runtime::instance();
    auto& cls = rt.defineClass("ContactFormByName");
    cls.self().send("include", { rt.resolveConstant("ModelLayer::InputHelpers") });
    // There are no bindings before the first field is declared.
    EXPECT_TRUE(cls.self().send("binding_data").asList().empty());
    cls.self().send("field", { sym("email_address") });
    Value bindings = cls.self().send("binding_data");
    ASSERT_EQ(bindings.asList().size(), 1U);
    // The label is the field name with underscores turned into spaces and a capital first letter.
    EXPECT_EQ(bindings.asList()[0].send("label"), Value("Email address"));
    // The instance-level bindings answer the same list the class reports.
    EXPECT_EQ(InputHelpers::bindings(cls.newInstance()), bindings);
}

TEST(InputHelpersTest, BindCopiesTaggedTextsIntoTheModel)
{
    auto& cls = form_class("SignupForm");
    auto& other = form_class("OtherForm");
    // Fields are added only when the class has none yet, so a second run in the same process does
    // not double them.
    if (InputHelpers::bindings(cls.newInstance()).asList().empty()) {
        cls.self().send("field", { sym("first_name") });
        cls.self().send("field", { "owner_id" });
        cls.self().send("field", { sym("notes"), dict({ { sym("label"), "Remarks" } }) });
        cls.self().send("field", { sym("plain") });
        cls.self().send("field", { sym("nowhere") });
    }
    // Fields belong to the class that declared them, so OtherForm has none.
    EXPECT_TRUE(InputHelpers::bindings(other.newInstance()).asList().empty());

    Value form = cls.newInstance();
    EXPECT_EQ(form.send("field_count"), Value(5));
    std::vector<std::string> labels;
    form.send("fields", {}, Value::block([&](qw::runtime::Args args) {
        labels.push_back(args[0].send("label").asText());
        return Value();
    }));
    // owner_id loses its _id suffix, and the label option replaces the name-derived label.
    EXPECT_EQ(labels, (std::vector<std::string> { "First name", "Owner", "Remarks", "Plain", "Nowhere" }));
    // Tags start at 1 in field order, and asking again answers the same tag.
    EXPECT_EQ(form.send("field_at:", { 0 }).send("tag"), Value(1));
    EXPECT_EQ(form.send("field_at:", { 0 }).send("tag"), Value(1));
    for (int i = 1; i < 5; ++i)
        form.send("field_at:", { i });

    auto container = std::make_shared<qw::platform::View>();
    // Tags 1 to 4 match first_name, owner_id, notes and plain in order; nowhere gets no view until
    // later.
    auto first = std::make_shared<qw::platform::TextField>();
    first->tag = 1;
    first->setStringValue("Ada");
    auto owner = std::make_shared<qw::platform::TextField>();
    owner->tag = 2;
    // The text "7" is stored as the integer 7 in the integer owner_id column.
    owner->setStringValue("7");
    auto notes = std::make_shared<qw::platform::TextView>();
    notes->tag = 3;
    notes->setString("line one\nline two");
    // A plain View has no text, so plain stays nil after binding.
    auto plain = std::make_shared<qw::platform::View>();
    plain->tag = 4;
    for (const auto& view : std::vector<std::shared_ptr<qw::platform::View>> { first, owner, notes, plain })
        container->addSubview(view);
    form.asObject().setInstanceVariable("@view", Value(container));

    // Binding before a model is set raises ModelNotSetError, a RuntimeError, with this message.
    try {
        form.send("bind");
        ADD_FAILURE() << "no error";
    } catch (const qw::runtime::RuntimeError& error) {
        EXPECT_STREQ(error.what(), "You must set the model before binding it.");
        EXPECT_TRUE(error.isA("ModelLayer::InputHelpers::ModelNotSetError"));
    }

    auto& people = ArrayModelAdapter::define("Signup");
    ModelClass::of(people).columns({ dict({ { sym("first_name"), sym("string") }, { sym("owner_id"), sym("integer") },
        { sym("notes"), sym("string") }, { sym("plain"), sym("string") } }) });
    Value person = people.self().send("new");
    form.send("model:", { person });
    form.send("bind");
    EXPECT_EQ(person.send("first_name"), Value("Ada"));
    EXPECT_EQ(person.send("owner_id"), Value(7));
    EXPECT_EQ(person.send("notes"), Value("line one\nline two"));
    EXPECT_TRUE(person.send("plain").isNil());
    // value_at: reads the text of the view tagged for the field.
    EXPECT_EQ(form.send("value_at:", { form.send("field_at:", { 0 }) }), Value("Ada"));
    // viewWithTag finds a subview by its tag and answers null for a tag no view has.
    EXPECT_TRUE(container->viewWithTag(3) == notes.get());
    EXPECT_TRUE(container->viewWithTag(9) == nullptr);

    // A model without a writer for a field that finds its view.
    auto nameless = std::make_shared<qw::platform::TextField>();
    // Tag 5 belongs to the fifth field, nowhere, which had no view before.
    nameless->tag = 5;
    container->addSubview(nameless);
    form.send("model:", { Value::dictionary() });
    EXPECT_THROW(form.send("bind"), qw::runtime::NoMethodError);
    container->removeFromSuperview();
}

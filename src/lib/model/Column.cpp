/*
 * Implements the column descriptor. The constructor checks the type, moves the `class` option out,
 * and precomputes the name text, the writer symbol, the association and relation flags, and
 * `symbolize`. The naming helpers take options first and otherwise derive names by inflecting the
 * column or owner name. `classify` resolves the associated class lazily and caches the class
 * object in `associated_`; `class_const_get` and the inverse lookups depend on that cache.
 */
#include "lib/model/Column.h"

#include "lib/model/ModelClass.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/TypeError.h"

namespace qw::model {

using runtime::Symbol;
using runtime::Value;

Column::Column(runtime::Class* owner, Symbol name, Value type, Value options)
    : owner_(owner)
    , name_(name)
    , type_(std::move(type))
    , options_(options.isDictionary() ? std::move(options) : Value::dictionary())
{
    if (!type_.truthy())
        throw runtime::RuntimeError("columns need a type declared.");
    // `erase` hands back the removed entry, so `option("class")` answers nil from then on.
    if (auto associated = options_.asDictionary().erase(Value::symbol("class")))
        associated_ = *associated;
    name_text_ = name_.name();
    writer_ = Symbol(name_text_ + "=");
    association_ = is("belongs_to") || is("has_many") || is("has_one");
    relation_ = association_ || is("belongs_to_id") || is("belongs_to_type");
    symbolize_ = option("symbolize").truthy();
}

Value Column::default_value() const
{
    static const Value key = Value::symbol("default");
    const Value* found = options_.asDictionary().find(key);
    return found ? *found : Value();
}

bool Column::is(std::string_view type) const
{
    return type_.isSymbol() && type_.asSymbol().name() == type;
}

Value Column::option(std::string_view name) const
{
    const Value* found = options_.asDictionary().find(Value::symbol(name));
    return found ? *found : Value();
}

std::string Column::class_name() const
{
    Value joined = option("joined_class_name");
    return joined.truthy() ? nameOrText(joined) : name_.name();
}

std::string Column::foreign_name() const
{
    Value as = option("as");
    return as.truthy() ? nameOrText(as) : name_.name();
}

// An explicit `foreign_key` option wins. Otherwise the foreign name is singularized and `_id` is
// appended: `comments` gives `comment_id`, and `as: :owner` gives `owner_id`.
Symbol Column::foreign_key() const
{
    Value key = option("foreign_key");
    if (key.truthy())
        return Symbol(nameOrText(key));
    return Symbol(support::singularize(foreign_name()) + "_id");
}

Symbol Column::foreign_polymorphic_type() const
{
    return Symbol(foreign_name() + "_type");
}

// Checks run in this order: polymorphic refusal, cached class, class name given as text (looked up
// and cached), then a name derived from the type. For example, has_many `comments` looks up
// `Comment` and belongs_to `author` looks up `Author`.
runtime::Class& Column::classify()
{
    if (is("belongs_to") && option("polymorphic").truthy())
        throw runtime::RuntimeError("Column#classify indeterminate for polymorphic associations");
    if (associated_.isObject())
        return associated_.as<runtime::Class>();
    if (associated_.isText()) {
        runtime::Class& named = runtime::Runtime::instance().classNamed(associated_.asText());
        associated_ = named.self();
        return named;
    }
    std::string name;
    if (is("belongs_to") || is("has_one"))
        name = support::camelize(class_name());
    else if (is("has_many"))
        name = support::camelize(support::singularize(class_name()));
    else
        throw runtime::RuntimeError(name_.name() + " is not a relation. This isn't supposed to happen.");
    runtime::Class& found = runtime::Runtime::instance().classNamed(name);
    associated_ = found.self();
    return found;
}

runtime::Class& Column::class_const_get()
{
    // When no name is stored, `classify` caches a class object and the check below raises. This
    // method therefore succeeds only while `associated_` still holds text or a symbol.
    Value given = associated_;
    if (!given.isText() && !given.isSymbol())
        classify();
    if (associated_.isObject())
        throw runtime::TypeError(associated_.inspect() + " is not a symbol nor a string");
    return runtime::Runtime::instance().classNamed(nameOrText(associated_));
}

runtime::Class& Column::through_class()
{
    return runtime::Runtime::instance().classNamed(support::classify(nameOrText(option("through"))));
}

namespace {

// Owner `BlogPosts` gives `blog_post`; a null owner gives an empty word.
std::string owner_word(const runtime::Class* owner)
{
    return support::underscore(support::singularize(owner ? owner->name() : std::string()));
}

}

// For a non-polymorphic belongs_to, the associated class must declare the inverse. For example,
// with owner `Comment` and belongs_to `post`, `Post` is checked for `comment` and then `comments`.
// Other types answer the owner word without any check.
Symbol Column::inverse_name()
{
    Value as = option("as");
    if (as.truthy())
        return Symbol(nameOrText(as));
    Value inverse_of = option("inverse_of");
    if (inverse_of.truthy())
        return Symbol(nameOrText(inverse_of));
    const std::string word = owner_word(owner_);
    if (is("belongs_to") && !option("polymorphic").truthy()) {
        runtime::Class& associated = classify();
        ModelClass& model = ModelClass::of(associated);
        if (model.column(Symbol(word)))
            return Symbol(word);
        const std::string plural = support::pluralize(word);
        if (model.column(Symbol(plural)))
            return Symbol(plural);
        throw runtime::RuntimeError(associated.name() + " declares neither " + word + " nor " + plural + " back to the "
            + name_text_ + " of " + (owner_ ? owner_->name() : std::string("nothing")));
    }
    return Symbol(word);
}

std::shared_ptr<Column> Column::inverse_column()
{
    return ModelClass::of(classify()).column(inverse_name());
}

// Raises, naming both classes, when the associated class has no inverse association.
Symbol Column::inverse_foreign_key()
{
    auto inverse = inverse_column();
    if (!inverse)
        throw runtime::RuntimeError(classify().name() + " declares no " + inverse_name().name() + " association back to the "
            + name_text_ + " of " + (owner_ ? owner_->name() : std::string("nothing")));
    return inverse->foreign_key();
}

} // namespace qw::model

#pragma once

namespace qw::runtime {
class Class;
}

namespace qw::model {

// Single-table inheritance (ModelLayer::Inheritance): the base class gets the string
// column `inheritance_type`, whose reader always answers the record's class name, and
// every SQL record class later defined under it (at any depth) reads and writes the
// base's table, limited to the rows holding its own name. Rows read through any class of
// the family come back as records of the class they name; a row naming a class outside
// the family raises RuntimeError naming the table, the row's id and the name.
class Inheritance {
public:
    // What including ModelLayer::Inheritance into a class does (its `included` hook calls
    // this): the class becomes the base of a family.
    static void include_into(runtime::Class& base);
    // Registers the module with its hook; part of the model layer's registration.
    static void register_module();
};

} // namespace qw::model

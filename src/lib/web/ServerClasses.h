#pragma once

#include <memory>

#include "runtime/Object.h"

namespace httplib {
struct Request;
}

namespace qw::runtime {
class Class;
}

namespace qw::web {

class Server;

// The web framework by name: the module Hatch (with VERSION), Hatch::Server, whose
// subclasses declare their port, routes and layouts in their class body by name and are
// answered by the typed Server, Hatch::Request, the mixin Hatch::DelegateInterface and
// Hatch::Response. Part of the library's registration.
void registerServerClasses();

// The embedded server's request as a value (class Hatch::EmbeddedServer::Request): a copy,
// so that a handler that keeps its Hatch::Request after the reply still reads a request.
class RawRequestObject final : public runtime::Object {
public:
    RawRequestObject(runtime::Class& cls, const httplib::Request& raw);
    ~RawRequestObject() override;

    static runtime::Class& classObject();
    const httplib::Request& raw() const { return *raw_; }

private:
    std::unique_ptr<const httplib::Request> raw_;
};

// What Hatch::Server#server answers (class Hatch::EmbeddedServer): the typed server that
// listens for one by-name server object and answers from its class's tables, read afresh
// for every request.
class EmbeddedServerObject final : public runtime::Object {
public:
    // `owner`: the class whose routes and layouts are answered.
    EmbeddedServerObject(runtime::Class& cls, runtime::Class& owner);
    ~EmbeddedServerObject() override;

    static runtime::Class& classObject();
    Server& server() const { return *server_; }

private:
    std::unique_ptr<Server> server_;
};

} // namespace qw::web

/*
 * Binds C++ Logger implementations to the object model. Each CoreExt logger class allocates a
 * LoggerObject holding a shared Logger, and its by-name `log` forwards to that Logger. The current
 * logger lives in CoreExt's @@logger class variable and is filled lazily with a new StdoutLogger.
 * Kernel#log and #l go through current_logger and call a LoggerObject's Logger directly, sending
 * `log` to any other object. registerLoggers must have run before current_logger, since
 * current_logger looks up the module and the StdoutLogger class by name.
 */
#include "lib/support/core_ext/Logger.h"

#include <memory>

#include "lib/support/core_ext/ClassAttributes.h"
#include "lib/support/core_ext/NetworkLogger.h"
#include "lib/support/core_ext/NullLogger.h"
#include "lib/support/core_ext/StdoutLogger.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Call;
using runtime::Class;
using runtime::Runtime;
using runtime::Symbol;
using runtime::Value;

namespace {

// A logger as an object of the object model: what CoreExt's logger classes make.
class LoggerObject final : public runtime::Object {
public:
    LoggerObject(Class& c, std::shared_ptr<Logger> logger)
        : runtime::Object(c)
        , logger(std::move(logger))
    {
    }

    // Stays null for a NetworkLogger object until its initialize runs; the by-name `log` then
    // answers nil.
    std::shared_ptr<Logger> logger;
};

Symbol loggerVariable()
{
    static const Symbol name("@@logger");
    return name;
}

runtime::Module& coreExt()
{
    return Runtime::instance().moduleNamed("CoreExt");
}

std::vector<Value> arguments(const Call& call)
{
    return std::vector<Value>(call.args.begin(), call.args.end());
}

template <typename L>
void defineLogger(Runtime& rt, const char* name)
{
    Class& c = rt.defineClass(name);
    // Each new instance gets its own fresh L. No initialize is defined here, so these classes take
    // no construction arguments of their own.
    c.setAllocator([](Class& cls) { return std::make_shared<LoggerObject>(cls, std::make_shared<L>()); });
}

} // namespace

std::string line_text(const Value& v)
{
    // Text is written as is. Otherwise `to_s` is sent, and toText is the fallback when `to_s` does
    // not answer text.
    if (v.isText())
        return v.asText();
    static const Symbol toS("to_s");
    Value text = v.send(toS);
    return text.isText() ? text.asText() : v.toText();
}

std::shared_ptr<Logger> logger_of(const Value& v)
{
    // pointerAs answers null for any object that is not a LoggerObject, which gives the null
    // result.
    auto object = v.pointerAs<LoggerObject>();
    return object ? object->logger : nullptr;
}

Value current_logger()
{
    runtime::Module& module = coreExt();
    // An unset variable and a variable set to nil are treated alike, so assigning nil makes the
    // next read create and store a new StdoutLogger.
    Value logger = module.hasClassVariable(loggerVariable()) ? module.classVariable(loggerVariable()) : Value();
    if (logger.isNil()) {
        logger = Runtime::instance().classNamed("CoreExt::StdoutLogger").newInstance();
        module.setClassVariable(loggerVariable(), logger);
    }
    return logger;
}

void set_current_logger(Value logger)
{
    coreExt().setClassVariable(loggerVariable(), std::move(logger));
}

Value log(const std::vector<Value>& arguments)
{
    Value logger = current_logger();
    // The typed path calls the C++ Logger directly, so a by-name redefinition of `log` on these
    // classes is not consulted here.
    if (auto typed = logger_of(logger))
        return typed->log(arguments);
    static const Symbol name("log");
    return logger.send(name, arguments);
}

Value l(const std::vector<Value>& arguments)
{
    // The logger receives exactly one argument: a list of the arguments' inspect texts.
    auto inspected = std::make_shared<runtime::List>();
    for (const Value& argument : arguments)
        inspected->push(Value(argument.inspect()));
    return log({ Value(inspected) });
}

void registerLoggers(Runtime& rt)
{
    auto& module = rt.defineModule("CoreExt");
    defineLogger<NullLogger>(rt, "CoreExt::NullLogger");
    defineLogger<StdoutLogger>(rt, "CoreExt::StdoutLogger");
    Class& network = rt.defineClass("CoreExt::NetworkLogger");
    // Unlike the other two classes, the allocator leaves the Logger null; initialize supplies it.
    network.setAllocator([](Class& cls) { return std::make_shared<LoggerObject>(cls, nullptr); });
    network.define("initialize", [](const Call& call) {
        call.expectArguments(0, 2);
        // A missing or nil host means default_host. A port must be an Integer, or a TypeError is
        // raised. A port outside 1..65535, such as 70000, is passed on as 0.
        std::string host = call.args.empty() || call.args[0].isNil() ? NetworkLogger::default_host : call.args[0].toText();
        std::int64_t port = NetworkLogger::default_port;
        if (call.args.size() > 1) {
            if (!call.args[1].isInteger())
                throw runtime::TypeError("no implicit conversion of " + call.args[1].classOf().name() + " into Integer");
            port = call.args[1].asInteger();
        }
        if (port < 1 || port > 65535)
            port = 0;  // refused by the logger with its own message
        call.selfAs<LoggerObject>().logger = std::make_shared<NetworkLogger>(host, static_cast<int>(port));
        return Value();
    });
    // The same forwarding `log` is defined on all three classes.
    for (const char* name : { "CoreExt::NullLogger", "CoreExt::StdoutLogger", "CoreExt::NetworkLogger" }) {
        rt.classNamed(name).define("log", [](const Call& call) {
            auto& object = call.selfAs<LoggerObject>();
            return object.logger ? object.logger->log(arguments(call)) : Value();
        });
    }

    module.defineClassMethod("logger", [](const Call& call) {
        call.expectArguments(0);
        return current_logger();
    });
    // The `logger=` writer is made by mattr_writer with an empty options dictionary. The reader
    // above is written by hand so that it can fill in the StdoutLogger.
    mattr_writer(module, { Value::symbol("logger") }, runtime::Dictionary());

    auto& kernel = rt.defineModule("Kernel");
    // Both are defined on Kernel, so any object can call them, and they share the current logger.
    kernel.define("log", [](const Call& call) { return log(arguments(call)); });
    kernel.define("l", [](const Call& call) { return l(arguments(call)); });
}

} // namespace qw::support

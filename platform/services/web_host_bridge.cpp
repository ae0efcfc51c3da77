/*
 * Carries calls between C++ and the page's JavaScript. A created object is stored in a list on
 * Module, and its index is what the C++ wrapper keeps and passes with each call. Failures return
 * as allocated text that takeError turns into the caller's error string. Messages from the page
 * enter through an exported C function.
 */
#include "platform/services/web_host_bridge.h"

#include <emscripten.h>

#include <cstdlib>

// Each returns a malloc'ed message (the caller frees it), or null on success.
// clang-format off
EM_JS(char*, ir_page_host_create, (const char* className, int* id), {
    const fail = (why) => allocateUTF8(String(why));
    try {
        // Testing with typeof keeps an absent window, as in a worker, from throwing.
        const host = typeof window === "undefined" ? null : window.ironshiftHost;
        if (!host || typeof host.create !== 'function') return fail('no host layer');
        const made = host.create(UTF8ToString(className));
        if (made === null || made === undefined) return fail('class not found: ' + UTF8ToString(className));
        Module.hostObjects = Module.hostObjects || [];
        // Entries are only appended here, so an index keeps naming the same object.
        Module.hostObjects.push(made);
        // `id` is a byte address, while HEAP32 counts in four-byte elements.
        HEAP32[id >> 2] = Module.hostObjects.length - 1;
        return 0;
    } catch (e) {
        return fail('the host threw: ' + e);
    }
});

EM_JS(char*, ir_page_host_call, (int id, const char* method, const char* text), {
    const fail = (why) => allocateUTF8(String(why));
    try {
        const object = (Module.hostObjects || [])[id];
        const name = UTF8ToString(method);
        if (!object || typeof object[name] !== 'function') return fail('the host object has no method ' + name);
        // Calling through the object makes it `this` inside the method; the return value is
        // dropped.
        object[name](UTF8ToString(text));
        return 0;
    } catch (e) {
        return fail('the host threw: ' + e);
    }
});
// clang-format on

namespace ir {
namespace {

// True means success and leaves `error` untouched.
bool takeError(char* message, std::string& error) {
    if (!message) return true;
    error = message;
    std::free(message);
    return false;
}

class PageHostObject final : public HostObject {
public:
    explicit PageHostObject(int id) : m_id(id) {}
    bool callVoid(std::string_view method, std::string_view text, std::string& error) override {
        // A string_view need not end in a null byte, which UTF8ToString relies on.
        std::string m(method), t(text);
        return takeError(ir_page_host_call(m_id, m.c_str(), t.c_str()), error);
    }

private:
    int m_id;
};

class PageHostBridge final : public HostBridge {
public:
    std::shared_ptr<HostObject> create(std::string_view className, std::string& error) override {
        std::string name(className);
        // Written by the page side only on success; a failure returns before it is used.
        int id = -1;
        if (!takeError(ir_page_host_create(name.c_str(), &id), error)) return nullptr;
        return std::make_shared<PageHostObject>(id);
    }
};

}  // namespace

std::shared_ptr<HostBridge> makePageHostBridge() { return std::make_shared<PageHostBridge>(); }

}  // namespace ir

// The page's way in: a message for a scene object's method, with one text.
extern "C" EMSCRIPTEN_KEEPALIVE void ironshift_host_message(const char* object, const char* method, const char* text) {
    ir::deliverHostMessage(object ? object : "", method ? method : "", text ? text : "");
}

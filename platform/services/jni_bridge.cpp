// JNI host bridge; see jni_bridge.h. Every JNI call is followed by an exception check: a Java
// exception becomes an error text and is cleared, never left pending for the next call.
#include "platform/services/jni_bridge.h"

#include <filesystem>

#include "platform/log/log.h"

#ifdef IR_HAVE_JNI
#include <jni.h>

#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/log/utf.h"
#include "platform/services/shared_library.h"
#endif

namespace ir {

#ifndef IR_HAVE_JNI

bool jniAvailable() { return false; }

std::shared_ptr<HostBridge> startDesktopJvmBridge(const std::string&, const std::vector<std::string>&) {
    logError("host bridge: this build has no JNI");
    return nullptr;
}

#else

bool jniAvailable() { return true; }

namespace {

JavaVM* g_vm = nullptr;
jobject g_loader = nullptr;      // global ref: the class loader that finds host classes
jmethodID g_loadClass = nullptr;  // ClassLoader.loadClass(String)

// The calling thread's environment, attaching the thread when it is not attached yet.
JNIEnv* env() {
    // GetEnv fails for a thread the VM doesn't know yet, and attaching it then fills in the
    // environment. An environment belongs to one thread, so callers ask for it on each use instead
    // of storing it.
    if (!g_vm) return nullptr;
    JNIEnv* e = nullptr;
    if (g_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK) return e;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) return nullptr;
    return e;
}

// Goes through UTF-16 because NewStringUTF expects Java's modified UTF-8, which differs for NUL
// and for characters above U+FFFF. The length counts 16-bit units: a character of four UTF-8 bytes
// gives 2. A null result leaves an exception for the caller to take.
jstring newJavaString(JNIEnv* e, std::string_view utf8) {
    std::u16string u = strictUtf8ToUtf16(utf8);
    return e->NewString(reinterpret_cast<const jchar*>(u.data()), jsize(u.size()));
}

std::string fromJavaString(JNIEnv* e, jstring s) {
    // A null Java string becomes empty text, so a host message sent with null as its text still
    // arrives.
    if (!s) return {};
    const jsize n = e->GetStringLength(s);
    std::u16string u(size_t(n), u'\0');
    e->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(u.data()));
    return strictUtf16ToUtf8(u);
}

// Takes a pending exception: its text, and clears it. Empty when none was pending.
std::string takeException(JNIEnv* e) {
    if (!e->ExceptionCheck()) return {};
    jthrowable t = e->ExceptionOccurred();
    // The throwable must be fetched before the clear, which forgets it, and the clear must come
    // before the calls below, because JNI allows few calls while an exception is pending. If
    // toString itself throws, the general text stays.
    e->ExceptionClear();
    std::string text = "Java exception";
    if (jclass cls = e->FindClass("java/lang/Object")) {
        jmethodID toString = e->GetMethodID(cls, "toString", "()Ljava/lang/String;");
        if (toString) {
            auto s = static_cast<jstring>(e->CallObjectMethod(t, toString));
            if (!e->ExceptionCheck() && s) text = fromJavaString(e, s);
            e->ExceptionClear();
        }
    }
    return text;
}

// Runs on whichever Java thread calls the native, so it touches no scene object and only posts to
// deliverHostMessage. Its parameters have to match the signature given in registerNatives.
void JNICALL sendMessageToGame(JNIEnv* e, jclass, jstring object, jstring method, jstring text) {
    if (!object || !method) {
        logError("host message without object or method name dropped");
        return;
    }
    deliverHostMessage(fromJavaString(e, object), fromJavaString(e, method), fromJavaString(e, text));
}

// Caches the loader's loadClass method; the loader is a local ref of the caller.
bool adoptLoader(JNIEnv* e, jobject loader) {
    jclass loaderClass = e->FindClass("java/lang/ClassLoader");
    if (!loaderClass) return takeException(e), false;
    g_loadClass = e->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (!g_loadClass || !loader) return takeException(e), false;
    // The caller's local reference ends with its native call, so a global one is kept. It is
    // stored last: a non-null g_loader means that g_loadClass is set too, which is why create
    // tests only the loader.
    g_loader = e->NewGlobalRef(loader);
    return g_loader != nullptr;
}

// Takes over the two global references it is given and deletes them at the end. They must be
// global, since the object outlives the local frame in which create made it and may be used from
// another thread.
class JniHostObject final : public HostObject {
public:
    JniHostObject(jclass cls, jobject obj) : m_class(cls), m_object(obj) {}
    ~JniHostObject() override {
        if (JNIEnv* e = env()) {
            e->DeleteGlobalRef(m_object);
            e->DeleteGlobalRef(m_class);
        }
    }
    bool callVoid(std::string_view method, std::string_view text, std::string& error) override {
        JNIEnv* e = env();
        if (!e) return error = "no Java environment on this thread", false;
        // A natively attached thread has no return to Java that would free its local references,
        // so each call opens a frame and closes it on the way out. Without that they would pile up
        // over a long run.
        if (e->PushLocalFrame(8) != 0) return error = takeException(e), false;
        bool ok = false;
        // A string_view need not end in a NUL, which GetMethodID requires.
        const std::string name(method);
        jmethodID m = e->GetMethodID(m_class, name.c_str(), "(Ljava/lang/String;)V");
        if (!m) {
            error = takeException(e);
        } else if (jstring arg = newJavaString(e, text)) {
            e->CallVoidMethod(m_object, m, arg);
            error = takeException(e);
            ok = error.empty();
        } else {
            error = takeException(e);
        }
        // Frees the argument string and any other local reference of this call, so nothing made
        // since the push may be used after it.
        e->PopLocalFrame(nullptr);
        return ok;
    }

private:
    jclass m_class;    // global ref
    jobject m_object;  // global ref
};

class JniHostBridge final : public HostBridge {
public:
    std::shared_ptr<HostObject> create(std::string_view className, std::string& error) override {
        JNIEnv* e = env();
        if (!e || !g_loader) return error = "no Java VM", nullptr;
        if (e->PushLocalFrame(8) != 0) return error = takeException(e), nullptr;
        std::shared_ptr<HostObject> out;
        jclass cls = nullptr;
        if (jstring name = newJavaString(e, className)) {
            // Uses the cached loader rather than FindClass, which on a natively attached thread
            // doesn't see the application's classes. loadClass takes names with dots, as in
            // "java.lang.String", not the slashes of FindClass.
            cls = static_cast<jclass>(e->CallObjectMethod(g_loader, g_loadClass, name));
        }
        error = takeException(e);
        if (cls && error.empty()) {
            // Done before the constructor runs, so that the constructor can already send messages
            // to the game.
            registerNatives(e, cls, className);
            jmethodID ctor = e->GetMethodID(cls, "<init>", "()V");
            // A failed constructor lookup leaves an exception pending, and NewObject must not be
            // called then; the line below picks that exception up.
            jobject obj = ctor ? e->NewObject(cls, ctor) : nullptr;
            error = takeException(e);
            if (obj && error.empty()) {
                // The global references are made before the frame is popped, which frees the local
                // `cls` and `obj`.
                out = std::make_shared<JniHostObject>(static_cast<jclass>(e->NewGlobalRef(cls)),
                                                      e->NewGlobalRef(obj));
            }
        }
        if (!out && error.empty()) error = "class not found: " + std::string(className);
        e->PopLocalFrame(nullptr);
        return out;
    }

private:
    // Once per class: the native the host calls to send messages, when the class declares it.
    void registerNatives(JNIEnv* e, jclass cls, std::string_view className) {
        std::lock_guard lock(m_mutex);
        for (auto& n : m_registered)
            if (n == className) return;
        // Noted before the attempt, so a class without the native is not tried again for each
        // object created from it.
        m_registered.emplace_back(className);
        char name[] = "sendMessageToGame";
        char sig[] = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
        JNINativeMethod method{name, sig, reinterpret_cast<void*>(&sendMessageToGame)};
        if (e->RegisterNatives(cls, &method, 1) != 0) {
            takeException(e);  // the class declares no such native: it only listens
        }
    }
    std::mutex m_mutex;
    std::vector<std::string> m_registered;
};

// The invocation API of a Java VM opened at run time, so that only --host-classpath needs one
// installed. Null (with the folders tried logged) when none opens; the search runs once.
struct JvmEntryPoints {
    jint (*create)(JavaVM**, void**, void*) = nullptr;
    jint (*getCreated)(JavaVM**, jsize, jsize*) = nullptr;
};

const JvmEntryPoints* jvmEntryPoints() {
    // The result is kept even when the search fails: later calls return null without searching or
    // logging again, so a Java runtime installed meanwhile is found only after a restart.
    static const std::optional<JvmEntryPoints> loaded = []() -> std::optional<JvmEntryPoints> {
        OpenedLibrary lib = openFirstLibrary(jvmLibraryCandidates(std::getenv("JAVA_HOME"), IR_JVM_LIBRARY),
                                             {"JNI_CreateJavaVM", "JNI_GetCreatedJavaVMs"});
        if (!lib.handle) {
            logError("host bridge: no Java VM found; install a Java runtime (17 or later) or set "
                     "JAVA_HOME to one. " + lib.error);
            return std::nullopt;
        }
        JvmEntryPoints p;
        // The indexes follow the order of the two names asked for above; change them together.
        p.create = reinterpret_cast<decltype(p.create)>(lib.symbols[0]);
        p.getCreated = reinterpret_cast<decltype(p.getCreated)>(lib.symbols[1]);
        return p;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace

// Checks the folder, gets a VM, then gets a class loader, and returns null after the first step
// that fails. The VM and the loader stay in globals, so a later call makes a new bridge over the
// same ones. The caller still has to install the bridge with setHostBridge.
std::shared_ptr<HostBridge> startDesktopJvmBridge(const std::string& classpath,
                                                  const std::vector<std::string>& extraOptions) {
    std::error_code ec;
    if (!std::filesystem::is_directory(classpath, ec)) {
        logError("host class path is not a folder: " + classpath);
        return nullptr;
    }
    if (!g_vm) {
        const JvmEntryPoints* jvm = jvmEntryPoints();
        if (!jvm) return nullptr;
        JavaVM* existing = nullptr;
        jsize count = 0;
        // A process can hold only one Java VM, so one started by other code is taken over. The
        // class path and extra options passed here then have no effect on it.
        if (jvm->getCreated(&existing, 1, &count) == JNI_OK && count > 0) {
            g_vm = existing;
        } else {
            std::vector<std::string> texts = {"-Djava.class.path=" + classpath, "-XX:-UsePerfData",
                                              "-Xrs", "-Djava.awt.headless=true"};
            texts.insert(texts.end(), extraOptions.begin(), extraOptions.end());
            std::vector<JavaVMOption> options(texts.size());
            // The options point into the strings of `texts`, so everything must be added before
            // this loop, and `texts` must live until the VM has been created.
            for (size_t i = 0; i < texts.size(); ++i) options[i].optionString = texts[i].data();
            JavaVMInitArgs args{};
            args.version = JNI_VERSION_1_8;
            args.nOptions = jint(options.size());
            args.options = options.data();
            // An option the VM doesn't recognise makes the start fail instead of being passed
            // over, so a typing error in the extra options is noticed.
            args.ignoreUnrecognized = JNI_FALSE;
            JNIEnv* e = nullptr;
            if (jvm->create(&g_vm, reinterpret_cast<void**>(&e), &args) != JNI_OK) {
                // Put back to null so that a later call tries to start a VM again instead of
                // taking the reuse branch.
                g_vm = nullptr;
                logError("host bridge: the Java VM did not start");
                return nullptr;
            }
        }
    } else {
        logInfo("host bridge: reusing the running Java VM; its class path stays as it was");
    }
    JNIEnv* e = env();
    if (!e) return nullptr;
    if (!g_loader) {
        jclass loaderClass = e->FindClass("java/lang/ClassLoader");
        // Each step runs only if the one before gave a result, so no call is made with an
        // exception pending, and the single takeException below covers the whole chain.
        jmethodID system = loaderClass ? e->GetStaticMethodID(loaderClass, "getSystemClassLoader",
                                                              "()Ljava/lang/ClassLoader;")
                                       : nullptr;
        jobject loader = system ? e->CallStaticObjectMethod(loaderClass, system) : nullptr;
        if (!takeException(e).empty() || !adoptLoader(e, loader)) {
            logError("host bridge: no class loader");
            return nullptr;
        }
    }
    return std::make_shared<JniHostBridge>();
}

#ifdef __ANDROID__
// The app's VM loads the library: cache the VM and the loader that loaded the app's classes,
// since a thread attached later would only see the system classes through FindClass.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    // Must come first, because env() reads g_vm.
    g_vm = vm;
    JNIEnv* e = env();
    if (!e) return JNI_ERR;
    jclass threadClass = e->FindClass("java/lang/Thread");
    jmethodID current = e->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    jmethodID getLoader = e->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
    jobject thread = e->CallStaticObjectMethod(threadClass, current);
    jobject loader = thread ? e->CallObjectMethod(thread, getLoader) : nullptr;
    takeException(e);
    adoptLoader(e, loader);
    // Installed even when no loader was adopted; create then fails with "no Java VM" instead of
    // calling through a null loader.
    setHostBridge(std::make_shared<JniHostBridge>());
    return JNI_VERSION_1_6;
}
#endif

#endif  // IR_HAVE_JNI

}  // namespace ir

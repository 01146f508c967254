// libcurl, loaded on the first web transfer instead of at start-up. Linked directly, libcurl
// and its TLS, name-lookup and compression libraries (two dozen of them) load and relocate at
// every start of the program, also in the many headless runs that fetch nothing. The functions
// below are the ones platform/Web.cpp calls, each forwarding to libcurl's own once it is open;
// when it cannot be opened, each fails the way libcurl reports a failure.
#ifndef __EMSCRIPTEN__  // the page's small libcurl of fetch is linked in

#define CURL_DISABLE_TYPECHECK  // the checking macros would stand for the definitions below
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

#ifndef VARANDEL_CURL_LIBRARY
#define VARANDEL_CURL_LIBRARY "libcurl.so.4"
#endif

namespace {

struct Curl {
  bool open = false;
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_free) free = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) urlSet = nullptr;
  decltype(&curl_url_get) urlGet = nullptr;
  decltype(&curl_url_cleanup) urlCleanup = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&curl_multi_add_handle) multiAdd = nullptr;
  decltype(&curl_multi_remove_handle) multiRemove = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_wakeup) multiWakeup = nullptr;
};

template <typename F>
bool Find(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

const Curl& Load() {
  static Curl curl;
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept open for the rest of the process: transfers and their handles live until exit.
    void* lib = dlopen(VARANDEL_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    Curl c;
    c.open =
        Find(lib, "curl_global_init", c.globalInit) && Find(lib, "curl_free", c.free) &&
        Find(lib, "curl_url", c.url) && Find(lib, "curl_url_set", c.urlSet) &&
        Find(lib, "curl_url_get", c.urlGet) && Find(lib, "curl_url_cleanup", c.urlCleanup) &&
        Find(lib, "curl_easy_init", c.easyInit) && Find(lib, "curl_easy_cleanup", c.easyCleanup) &&
        Find(lib, "curl_easy_setopt", c.easySetopt) &&
        Find(lib, "curl_easy_getinfo", c.easyGetinfo) &&
        Find(lib, "curl_easy_strerror", c.easyStrerror) &&
        Find(lib, "curl_slist_append", c.slistAppend) &&
        Find(lib, "curl_slist_free_all", c.slistFreeAll) &&
        Find(lib, "curl_multi_init", c.multiInit) &&
        Find(lib, "curl_multi_cleanup", c.multiCleanup) &&
        Find(lib, "curl_multi_add_handle", c.multiAdd) &&
        Find(lib, "curl_multi_remove_handle", c.multiRemove) &&
        Find(lib, "curl_multi_perform", c.multiPerform) &&
        Find(lib, "curl_multi_info_read", c.multiInfoRead) &&
        Find(lib, "curl_multi_poll", c.multiPoll) && Find(lib, "curl_multi_wakeup", c.multiWakeup);
    if (c.open) curl = c;
  });
  return curl;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const Curl& c = Load();
  return c.open ? c.globalInit(flags) : CURLE_FAILED_INIT;
}

void curl_free(void* p) {
  // Only libcurl hands out what this frees, so it is open when `p` is not null.
  if (p) Load().free(p);
}

CURLU* curl_url() {
  const Curl& c = Load();
  return c.open ? c.url() : nullptr;
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
  return handle ? Load().urlSet(handle, what, part, flags) : CURLUE_BAD_HANDLE;
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
  return handle ? Load().urlGet(handle, what, part, flags) : CURLUE_BAD_HANDLE;
}

void curl_url_cleanup(CURLU* handle) {
  if (handle) Load().urlCleanup(handle);
}

CURL* curl_easy_init() {
  const Curl& c = Load();
  return c.open ? c.easyInit() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
  if (handle) Load().easyCleanup(handle);
}

// The option's number says the type of its value, as in libcurl itself.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!handle) return CURLE_BAD_FUNCTION_ARGUMENT;
  const Curl& c = Load();
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = c.easySetopt(handle, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = c.easySetopt(handle, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    using Function = void (*)();
    result = c.easySetopt(handle, option, va_arg(args, Function));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = c.easySetopt(handle, option, va_arg(args, curl_off_t));
  } else {
    result = c.easySetopt(handle, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  if (!handle) return CURLE_BAD_FUNCTION_ARGUMENT;
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);
  va_end(args);
  return Load().easyGetinfo(handle, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
  const Curl& c = Load();
  return c.open ? c.easyStrerror(code) : "the web library (" VARANDEL_CURL_LIBRARY ") is missing";
}

curl_slist* curl_slist_append(curl_slist* list, const char* data) {
  const Curl& c = Load();
  return c.open ? c.slistAppend(list, data) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (list) Load().slistFreeAll(list);
}

CURLM* curl_multi_init() {
  const Curl& c = Load();
  return c.open ? c.multiInit() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  return multi ? Load().multiCleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  return multi ? Load().multiAdd(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  return multi ? Load().multiRemove(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return multi ? Load().multiPerform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  if (!multi) return nullptr;
  return Load().multiInfoRead(multi, queued);
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int extraCount, int timeoutMs,
                          int* ready) {
  return multi ? Load().multiPoll(multi, extra, extraCount, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  return multi ? Load().multiWakeup(multi) : CURLM_BAD_HANDLE;
}

}  // extern "C"

#endif  // __EMSCRIPTEN__

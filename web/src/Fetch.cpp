// libcurl's easy and multi calls as platform/Web.cpp uses them, over the browser's fetch. A
// transfer starts when it is added to the multi handle; the page's JavaScript keeps its
// answer until a perform of the frame loop collects it and hands the body to the write
// callback, as curl would have.
#include <curl/curl.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// The script side: one fetch per id, with an AbortController for the time limit and the body
// read in pieces so a body over the size limit stops as soon as it passes it.
// clang-format off
EM_JS(void, vd_fetch_start, (int id, const char* url, const char* headers, int timeoutMs,
                             double limit, int follow), {
  const store = Module.vdFetches || (Module.vdFetches = {});
  const entry = store[id] = {done: false, status: 0, code: 0, error: "", bytes: null};
  const lines = UTF8ToString(headers).split("\n");
  const sent = new Headers();
  try {
    // The header text ends in a newline, so the split leaves an empty last piece, which the i + 1
    // test skips: "A\n1\n" gives "A", "1", "" and one header.
    for (let i = 0; i + 1 < lines.length; i += 2) sent.append(lines[i], lines[i + 1]);
  } catch (e) {
    // Collect casts these numbers straight to CURLcode, so each has to be curl's own value; 7 is
    // CURLE_COULDNT_CONNECT. The entry is marked done so that the next perform reports the
    // failure.
    entry.done = true; entry.code = 7; entry.error = "the browser refused a header: " + e.message;
    return;
  }
  const abort = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => { timedOut = true; abort.abort(); }, timeoutMs);
  const finish = (code, error) => {
    clearTimeout(timer);
    if (entry.done) return;
    entry.done = true; entry.code = code; entry.error = error;
  };
  fetch(UTF8ToString(url), {headers: sent, signal: abort.signal,
                            redirect: follow ? "follow" : "manual", cache: "no-store",
                            credentials: "omit"})
    .then(async (response) => {
      if (response.type === "opaqueredirect") {
        // This type of answer comes back when fetch was told "manual". It carries no readable
        // status, so the entry's status stays 0. 47 is CURLE_TOO_MANY_REDIRECTS.
        finish(47, "redirected; a request with headers is not followed from the page " +
                   "(the browser does not say where it leads)");
        return;
      }
      entry.status = response.status;
      const declared = Number(response.headers.get("Content-Length"));
      if (declared > limit) { abort.abort(); finish(63, ""); return; }
      const reader = response.body ? response.body.getReader() : null;
      const parts = [];
      let size = 0;
      while (reader) {
        // The timer still runs while the body is read, since finish is what clears it. A time
        // limit passed here makes the read reject, and the catch below reports 28.
        const part = await reader.read();
        if (part.done) break;
        size += part.value.length;
        // A body of exactly the limit passes. The first finish wins, so a rejection that follows
        // the abort cannot replace code 63.
        if (size > limit) { abort.abort(); finish(63, ""); return; }
        parts.push(part.value);
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const p of parts) { bytes.set(p, at); at += p.length; }
      entry.bytes = bytes;
      finish(0, "");
    })
    .catch((e) => {
      if (timedOut) finish(28, "timed out after " + timeoutMs + " ms");
      else finish(7, "the browser could not fetch it (no answer, or the server does not let " +
                     "this page read its answers)");
    });
});

// An unknown id reads as not done yet. The readers below look the entry up without a check, so
// they need an id that was started and not dropped.
EM_JS(int, vd_fetch_done, (int id), {
  const entry = Module.vdFetches && Module.vdFetches[id];
  return entry && entry.done ? 1 : 0;
});

EM_JS(int, vd_fetch_code, (int id), { return Module.vdFetches[id].code; });
EM_JS(int, vd_fetch_status, (int id), { return Module.vdFetches[id].status; });
EM_JS(int, vd_fetch_size, (int id), {
  const bytes = Module.vdFetches[id].bytes;
  return bytes ? bytes.length : 0;
});
// The caller provides room for vd_fetch_size bytes at `out`.
EM_JS(void, vd_fetch_copy, (int id, char* out), {
  const bytes = Module.vdFetches[id].bytes;
  if (bytes) HEAPU8.set(bytes, out);
});
EM_JS(void, vd_fetch_error, (int id, char* out, int size), {
  stringToUTF8(Module.vdFetches[id].error, out, size);
});
// A fetch still under way keeps its own reference to the entry, so its late answer lands in an
// object the store no longer holds.
EM_JS(void, vd_fetch_drop, (int id), {
  if (Module.vdFetches) delete Module.vdFetches[id];
});
// clang-format on

struct VdCurlEasy {
  // The key of this transfer's entry in Module.vdFetches.
  int id = 0;
  std::string url;
  // Borrowed, not copied: the list must live until curl_multi_add_handle has read it. A list that
  // is set also turns off following redirects.
  const curl_slist* headers = nullptr;
  curl_write_callback write = nullptr;
  void* writeData = nullptr;
  char* errorBuffer = nullptr;
  void* user = nullptr;
  long timeoutMs = 30'000;
  // Negative means no limit.
  curl_off_t maxSize = -1;
  long status = 0;
  // Set by adding the handle and cleared by Abandon. Collecting the answer leaves it set, so a
  // finished handle must be removed before it can be added again.
  bool started = false;
};

struct VdCurlUrl {
  std::string scheme, host, port, url;
};

struct VdCurlMulti {
  std::vector<CURL*> running;
  std::deque<CURLMsg> done;
  // Holds the message curl_multi_info_read points to, so the next message read overwrites it.
  CURLMsg last{};
};

namespace {

int nextId = 1;

// May be called twice for one transfer, as a removal followed by a cleanup does: the second call
// finds `started` false.
void Abandon(CURL* easy) {
  if (easy->started) vd_fetch_drop(easy->id);
  easy->started = false;
}

// "Name: value" (or "Name;" for an empty value) as curl takes header lines.
std::string HeaderPairs(const curl_slist* list) {
  std::string out;
  for (; list; list = list->next) {
    const std::string line = list->data;
    const size_t colon = line.find(':');
    const size_t semicolon = line.find(';');
    // The colon is tried first, so the semicolon in "Accept: a;q=1" stays part of the value. That
    // line becomes "Accept\na;q=1\n", while "X-Empty;" becomes "X-Empty\n\n". A line with neither
    // mark is left out.
    if (colon != std::string::npos) {
      size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ')
        ++value;
      out += line.substr(0, colon) + "\n" + line.substr(value) + "\n";
    } else if (semicolon != std::string::npos) {
      out += line.substr(0, semicolon) + "\n\n";
    }
  }
  return out;
}

// Needs vd_fetch_done to have said 1 for this id. The status is stored before the code is looked
// at, so a failed transfer can still show the one it received.
CURLcode Collect(CURL* easy) {
  easy->status = vd_fetch_status(easy->id);
  const int code = vd_fetch_code(easy->id);
  if (code != CURLE_OK) {
    if (easy->errorBuffer) vd_fetch_error(easy->id, easy->errorBuffer, CURL_ERROR_SIZE);
    return static_cast<CURLcode>(code);
  }
  // The body lives in a script array, and the write callback needs a pointer into the program's
  // own memory, hence the copy.
  std::vector<char> body(static_cast<size_t>(vd_fetch_size(easy->id)));
  if (!body.empty()) vd_fetch_copy(easy->id, body.data());
  // The whole body goes over in one call with an item size of 1, so the callback must return the
  // full byte count. An empty body makes no call.
  if (!body.empty() && easy->write &&
      easy->write(body.data(), 1, body.size(), easy->writeData) != body.size())
    return CURLE_WRITE_ERROR;
  return CURLE_OK;
}

}  // namespace

// libcurl's own signatures put an enum before the "...": int-sized here, so va_start is sound.
#pragma clang diagnostic ignored "-Wvarargs"

extern "C" {

CURLcode curl_global_init(long) {
  return CURLE_OK;
}

CURL* curl_easy_init(void) {
  auto* easy = new VdCurlEasy();
  easy->id = nextId++;
  return easy;
}

void curl_easy_cleanup(CURL* easy) {
  if (!easy) return;
  // This drops the script's entry but leaves the multi handle's lists as they are, so
  // curl_multi_remove_handle has to come first or they keep a dangling pointer.
  Abandon(easy);
  delete easy;
}

CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  va_list args;
  va_start(args, option);
  // The type given to va_arg must match what the caller passed: a long for the timeout, a
  // curl_off_t for the size. The address is copied; the other pointers are kept as given.
  switch (option) {
    case CURLOPT_URL:
      easy->url = va_arg(args, const char*);
      break;
    case CURLOPT_HTTPHEADER:
      easy->headers = va_arg(args, const curl_slist*);
      break;
    case CURLOPT_WRITEFUNCTION:
      easy->write = va_arg(args, curl_write_callback);
      break;
    case CURLOPT_WRITEDATA:
      easy->writeData = va_arg(args, void*);
      break;
    case CURLOPT_ERRORBUFFER:
      easy->errorBuffer = va_arg(args, char*);
      break;
    case CURLOPT_PRIVATE:
      easy->user = va_arg(args, void*);
      break;
    case CURLOPT_TIMEOUT_MS:
      easy->timeoutMs = va_arg(args, long);
      break;
    case CURLOPT_MAXFILESIZE_LARGE:
      easy->maxSize = va_arg(args, curl_off_t);
      break;
    default:  // the browser's own choices: protocols, redirects, certificates, user agent
      break;
  }
  va_end(args);
  return CURLE_OK;
}

CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  va_list args;
  va_start(args, info);
  if (info == CURLINFO_RESPONSE_CODE) *va_arg(args, long*) = easy->status;
  // The browser hides where a redirect leads, so there is no address to give.
  if (info == CURLINFO_REDIRECT_URL) *va_arg(args, char**) = nullptr;
  va_end(args);
  return CURLE_OK;
}

const char* curl_easy_strerror(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return "no error";
    case CURLE_COULDNT_CONNECT:
      return "could not connect";
    case CURLE_WRITE_ERROR:
      return "the answer could not be kept";
    case CURLE_OPERATION_TIMEDOUT:
      return "timed out";
    case CURLE_FILESIZE_EXCEEDED:
      return "the body is too large";
    case CURLE_TOO_MANY_REDIRECTS:
      return "redirected, not followed";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "not an http or https address";
    case CURLE_WEIRD_SERVER_REPLY:  // the browser reads the answers itself: never these
    case CURLE_OUT_OF_MEMORY:
    case CURLE_BAD_CONTENT_ENCODING:
      break;
  }
  return "transfer failed";
}

CURLM* curl_multi_init(void) {
  return new VdCurlMulti();
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  delete multi;
  return CURLM_OK;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  if (!multi || !easy || easy->started) return CURLM_BAD_HANDLE;
  // The limit crosses to the script as a double, and 1e18 bytes stands for no limit.
  const double limit = easy->maxSize >= 0 ? static_cast<double>(easy->maxSize) : 1e18;
  // The script turns both texts into its own strings before it returns, so the temporary from
  // HeaderPairs lives long enough. The timeout is held between 1 ms and 600,000 ms: 900,000
  // becomes 600,000, and 0 becomes 1.
  vd_fetch_start(easy->id, easy->url.c_str(), HeaderPairs(easy->headers).c_str(),
                 static_cast<int>(std::clamp(easy->timeoutMs, 1L, 600'000L)), limit,
                 easy->headers ? 0 : 1);
  easy->started = true;
  multi->running.push_back(easy);
  return CURLM_OK;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  if (!multi || !easy) return CURLM_BAD_HANDLE;
  std::erase(multi->running, easy);
  // A finished transfer may still have a message queued; left there, it would hand out a handle
  // its owner may already have deleted.
  std::erase_if(multi->done, [easy](const CURLMsg& m) { return m.easy_handle == easy; });
  Abandon(easy);
  return CURLM_OK;
}

// Does not wait: it collects the answers that are complete and returns. The fetches advance in the
// page's event loop, so control must go back to the browser between calls.
CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  for (auto it = multi->running.begin(); it != multi->running.end();) {
    CURL* easy = *it;
    if (!vd_fetch_done(easy->id)) {
      ++it;
      continue;
    }
    CURLMsg message{};
    message.msg = CURLMSG_DONE;
    message.easy_handle = easy;
    // The write callback runs in here while `it` points into `running`, so it must not add or
    // remove handles on this multi handle.
    message.data.result = Collect(easy);
    multi->done.push_back(message);
    it = multi->running.erase(it);
  }
  if (running) *running = static_cast<int>(multi->running.size());
  return CURLM_OK;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  if (multi->done.empty()) {
    if (queued) *queued = 0;
    return nullptr;
  }
  // Copied out first, because pop_front destroys the queued message. `queued` then counts those
  // still waiting.
  multi->last = multi->done.front();
  multi->done.pop_front();
  if (queued) *queued = static_cast<int>(multi->done.size());
  return &multi->last;
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  // Allocated with malloc and strdup to match the free calls in curl_slist_free_all.
  auto* item = static_cast<curl_slist*>(std::malloc(sizeof(curl_slist)));
  item->data = strdup(text);
  item->next = nullptr;
  // The first append returns the new head; later ones return the head they were given.
  if (!list) return item;
  curl_slist* last = list;
  while (last->next)
    last = last->next;
  last->next = item;
  return list;
}

void curl_slist_free_all(curl_slist* list) {
  while (list) {
    curl_slist* next = list->next;
    std::free(list->data);
    std::free(list);
    list = next;
  }
}

CURLU* curl_url(void) {
  return new VdCurlUrl();
}

void curl_url_cleanup(CURLU* url) {
  delete url;
}

// scheme://[user@]host[:port][/...]: the parts the origin of an address is made of.
CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int) {
  if (part != CURLUPART_URL || !text) return CURLUE_MALFORMED_INPUT;
  const std::string s = text;
  const size_t colon = s.find("://");
  if (colon == std::string::npos || colon == 0) return CURLUE_MALFORMED_INPUT;
  // Filled in apart from `url`, so a malformed address leaves the previous parts untouched.
  VdCurlUrl parsed;
  parsed.url = s;
  parsed.scheme = s.substr(0, colon);
  const size_t start = colon + 3;
  const size_t end = std::min(s.find_first_of("/?#", start), s.size());
  std::string authority = s.substr(start, end - start);
  if (const size_t at = authority.rfind('@'); at != std::string::npos)
    authority = authority.substr(at + 1);
  // An IPv6 host has colons of its own, so its port is looked for after the bracket: "[::1]:8080"
  // gives host "[::1]", brackets kept, and port "8080".
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return CURLUE_MALFORMED_INPUT;
    parsed.host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return CURLUE_MALFORMED_INPUT;
      parsed.port = authority.substr(close + 2);
    }
  } else if (const size_t c = authority.find(':'); c != std::string::npos) {
    parsed.host = authority.substr(0, c);
    // The port stays text and is not checked for digits. "host:" leaves it empty, which
    // curl_url_get treats as no port.
    parsed.port = authority.substr(c + 1);
  } else {
    parsed.host = authority;
  }
  if (parsed.host.empty()) return CURLUE_MALFORMED_INPUT;
  *url = std::move(parsed);
  return CURLUE_OK;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** out, unsigned int flags) {
  std::string value;
  switch (part) {
    case CURLUPART_URL:
      value = url->url;
      break;
    case CURLUPART_SCHEME:
      value = url->scheme;
      break;
    case CURLUPART_HOST:
      value = url->host;
      break;
    case CURLUPART_PORT:
      value = url->port;
      if (value.empty() && (flags & CURLU_DEFAULT_PORT)) {
        std::string scheme = url->scheme;
        // The scheme is stored as it was written, so "HTTPS" is lowered here before the
        // comparison.
        for (char& c : scheme)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        value = scheme == "https" ? "443" : scheme == "http" ? "80" : "";
      }
      // Reached with an empty port for a scheme other than http and https, or without
      // CURLU_DEFAULT_PORT. `out` is not written then.
      if (value.empty()) return CURLUE_NO_PORT;
      break;
  }
  *out = strdup(value.c_str());
  return CURLUE_OK;
}

void curl_free(void* text) {
  // Pairs with the strdup in curl_url_get, whose result belongs to the caller.
  std::free(text);
}

}  // extern "C"

#pragma once
// The few libcurl calls platform/Web.cpp makes, answered in the browser by its fetch (see
// web/src/Fetch.cpp). Web.cpp keeps its address, header, size and status rules unchanged; only
// the transport differs. Options the browser decides for itself (protocols, redirects, TLS
// checks) are accepted and left to it. The browser follows redirects itself and never says
// where they lead (CURLINFO_REDIRECT_URL stays empty); a request with headers of its own is
// not followed at all, so its headers reach no host but the one they were meant for.
#include <cstddef>
#include <cstdint>

extern "C" {

typedef struct VdCurlEasy CURL;
typedef struct VdCurlMulti CURLM;
typedef int64_t curl_off_t;

typedef enum {
  CURLE_OK = 0,
  CURLE_UNSUPPORTED_PROTOCOL = 1,
  CURLE_COULDNT_CONNECT = 7,
  CURLE_WEIRD_SERVER_REPLY = 8,
  CURLE_WRITE_ERROR = 23,
  CURLE_OUT_OF_MEMORY = 27,
  CURLE_OPERATION_TIMEDOUT = 28,
  CURLE_TOO_MANY_REDIRECTS = 47,
  CURLE_BAD_CONTENT_ENCODING = 61,
  CURLE_FILESIZE_EXCEEDED = 63,
} CURLcode;

typedef enum { CURLM_OK = 0, CURLM_BAD_HANDLE = 1 } CURLMcode;

enum CURLoption : int {
  CURLOPT_WRITEDATA = 10001,
  CURLOPT_URL = 10002,
  CURLOPT_ERRORBUFFER = 10010,
  CURLOPT_USERAGENT = 10018,
  CURLOPT_HTTPHEADER = 10023,
  CURLOPT_PRIVATE = 10103,
  CURLOPT_PROTOCOLS_STR = 10318,
  CURLOPT_REDIR_PROTOCOLS_STR = 10319,
  CURLOPT_HEADERDATA = 10029,
  CURLOPT_WRITEFUNCTION = 20011,
  CURLOPT_HEADERFUNCTION = 20079,
  CURLOPT_FOLLOWLOCATION = 52,
  CURLOPT_MAXREDIRS = 68,
  CURLOPT_SSL_VERIFYPEER = 64,
  CURLOPT_SSL_VERIFYHOST = 81,
  CURLOPT_NOSIGNAL = 99,
  CURLOPT_TIMEOUT_MS = 155,
  CURLOPT_CONNECTTIMEOUT_MS = 156,
  CURLOPT_MAXFILESIZE_LARGE = 30117,
};

enum CURLINFO : int { CURLINFO_RESPONSE_CODE = 0x200002, CURLINFO_REDIRECT_URL = 0x100031 };

// The URL API, for the parts of an address (scheme, host, port).
typedef struct VdCurlUrl CURLU;
typedef enum { CURLUE_OK = 0, CURLUE_MALFORMED_INPUT = 3, CURLUE_NO_PORT = 9 } CURLUcode;
typedef enum {
  CURLUPART_URL = 0,
  CURLUPART_SCHEME = 1,
  CURLUPART_HOST = 5,
  CURLUPART_PORT = 6,
} CURLUPart;
#define CURLU_DEFAULT_PORT (1 << 0)

typedef enum { CURLMSG_NONE = 0, CURLMSG_DONE = 1 } CURLMSG;

typedef struct CURLMsg {
  CURLMSG msg;
  CURL* easy_handle;
  union {
    void* whatever;
    CURLcode result;
  } data;
} CURLMsg;

struct curl_slist {
  char* data;
  struct curl_slist* next;
};

#define CURL_ERROR_SIZE 256
#define CURL_GLOBAL_DEFAULT 3L

typedef size_t (*curl_write_callback)(char* data, size_t size, size_t count, void* user);

CURLcode curl_global_init(long flags);
CURL* curl_easy_init(void);
void curl_easy_cleanup(CURL* easy);
CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...);
CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...);
const char* curl_easy_strerror(CURLcode code);
CURLM* curl_multi_init(void);
CURLMcode curl_multi_cleanup(CURLM* multi);
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy);
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy);
CURLMcode curl_multi_perform(CURLM* multi, int* running);
CURLMsg* curl_multi_info_read(CURLM* multi, int* queued);
struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text);
void curl_slist_free_all(struct curl_slist* list);
CURLU* curl_url(void);
void curl_url_cleanup(CURLU* url);
CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags);
CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** out, unsigned int flags);
void curl_free(void* text);
}

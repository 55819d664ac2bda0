/*
 * Runs HTTP GETs on one background thread and reports each outcome as a task. Get turns the
 * caller's options into a Request and queues it under a mutex. The worker loop moves requests from
 * the queue into the active map, drives them through one curl multi handle and passes finished
 * ones to Finish, which follows a redirect or sorts the outcome into a result kind. Answers travel
 * back as jobs posted to the dispatcher. Only the queue and the stop flag are shared under the
 * lock; the active map belongs to the worker thread until it has been joined.
 */
#include "backends/desktop/http_module/curl_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "engine/url_policy.h"

namespace backends::desktop {
namespace {

bool HasWebScheme(const std::string& url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

// Loopback never goes through a proxy; whatever the user set in no_proxy still holds.
std::string NoProxyList() {
  std::string list = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      return std::string(value) + "," + list;
    }
  }
  return list;
}

engine::HttpResponse Failed(engine::HttpResult result, std::string error, int status = 0) {
  engine::HttpResponse response;
  response.result = result;
  response.status = status;
  response.error = std::move(error);
  return response;
}

long Milliseconds(double seconds) {
  // Rounds up and never returns 0, which libcurl would take as "no timeout" or its own default:
  // 0.0004 s becomes 1 ms and 1.5 s becomes 1500 ms. The upper bound is one day.
  return static_cast<long>(std::clamp(std::ceil(seconds * 1000.0), 1.0, 86'400'000.0));
}

bool IsRedirect(long status) {
  // Other 3xx codes, such as 304, are not followed; Finish delivers them as ordinary answers.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

void EnsureCurlInitialized() {
  // Other libraries in the process may use libcurl too, so it is never cleaned up.
  static std::once_flag once;
  // If the initialisation throws, call_once leaves the flag unset, so a later call tries again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("libcurl could not be initialised");
  });
}

// Owns the thread, the multi handle and the requests given to it. A Request stays at one heap
// address while it runs, because libcurl holds raw pointers to it and to its errorText.
struct CurlHttpClient::Worker {
  struct Request {
    std::string url;
    long timeoutMs = 0;
    long connectTimeoutMs = 0;  // 0: the client's default
    std::size_t maxBytes = 0;
    bool truncateAtCap = false;
    std::chrono::steady_clock::time_point deadline;  // of the whole request, every hop
    long redirects = 0;
    engine::TaskSource<engine::HttpResponse> source;
    CURL* easy = nullptr;
    std::string body;
    bool overflow = false;
    char errorText[CURL_ERROR_SIZE] = {};
  };

  Worker(engine::Dispatcher& dispatcher, const CurlHttpOptions& options)
      : dispatcher(dispatcher), options(options), noProxy(NoProxyList()) {
    multi = curl_multi_init();
    if (multi == nullptr) throw std::runtime_error("libcurl: cannot create a transfer set");
    // Started last, once the multi handle exists, because Run uses the members at once.
    thread = std::thread([this] { Run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stop = true;
      // Ends a poll in progress, so the join below need not wait out its one-second limit.
      curl_multi_wakeup(multi);
    }
    thread.join();
    // After the join no other thread touches `active`. Each easy handle must leave the multi
    // handle before it is cleaned up, and the multi handle goes last. Requests still queued or
    // active are dropped without a Deliver.
    for (auto& [easy, request] : active) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi);
  }

  // Returns false once stopping: the request was not taken.
  bool Enqueue(std::unique_ptr<Request> request) {
    std::lock_guard lock(mutex);
    if (stop) return false;
    queue.push_back(std::move(request));
    // Under the lock: the worker frees the multi handle only after seeing `stop` here.
    curl_multi_wakeup(multi);
    return true;
  }

  void Run() {
    for (;;) {
      std::deque<std::unique_ptr<Request>> starting;
      {
        std::lock_guard lock(mutex);
        if (stop) return;
        // Requests in `starting` count towards the limit because Start adds them to `active` only
        // later. With a limit of 4, three active and two queued, one is taken and the other waits.
        while (!queue.empty() && active.size() + starting.size() < options.maxConcurrent) {
          starting.push_back(std::move(queue.front()));
          queue.pop_front();
        }
      }
      // Done outside the lock, so a thread calling Get does not wait for the handle setup.
      for (auto& request : starting) Start(std::move(request));
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        // Both values are read from the message before Finish runs; removing the handle from the
        // multi handle invalidates the message.
        if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
      }
      // Sleeps until a transfer needs attention, a wakeup arrives or a second passes. A wakeup
      // sent before the poll begins still ends it, so a request queued since the check above is
      // not left waiting.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    const std::size_t bytes = size * count;
    // The body never grows past maxBytes, so the subtraction cannot wrap. A chunk that does not
    // fit is dropped whole: with a cap of 10 and 8 bytes held, a chunk of 3 aborts the transfer
    // and leaves 8, so a truncated body can be shorter than the cap.
    if (bytes > request->maxBytes - request->body.size()) {
      request->overflow = true;
      return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    request->body.append(data, bytes);
    return bytes;
  }

  void Start(std::unique_ptr<Request> request) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
      Deliver(*request,
              Failed(engine::HttpResult::ConnectionError, "libcurl: cannot create a request"));
      return;
    }
    request->easy = easy;
    // The clock starts here rather than in Get, so time spent in the queue does not count against
    // the timeout.
    request->deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(request->timeoutMs);
    // The connect timeout never exceeds the total: 10000 ms to connect within a total of 5000 ms
    // becomes 5000.
    const long connectMs =
        std::min(request->connectTimeoutMs > 0 ? request->connectTimeoutMs
                                               : Milliseconds(options.connectTimeoutSeconds),
                 request->timeoutMs);
    CURLcode rc = CURLE_OK;
    // Keeps the first error and skips the options after it, so one check at the end covers them
    // all. Numeric values must be passed as long (1L), since curl_easy_setopt is variadic and
    // cannot convert them.
    auto set = [&](CURLoption option, auto value) {
      if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, request->url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one hop at a time (Finish), so that each new address is
    // checked before anything connects to it; libcurl follows none.
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_MAXREDIRS, 0L);
    set(CURLOPT_TIMEOUT_MS, request->timeoutMs);
    set(CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // A declared length over the cap fails before the body; a truncating request reads up to
    // the cap instead, in the write callback.
    if (!request->truncateAtCap)
      set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->maxBytes));
    set(CURLOPT_WRITEFUNCTION, &Worker::Write);
    set(CURLOPT_WRITEDATA, request.get());
    set(CURLOPT_ERRORBUFFER, request->errorText);
    set(CURLOPT_NOPROXY, noProxy.c_str());
    set(CURLOPT_USERAGENT, options.userAgent.c_str());
    if (rc != CURLE_OK) {
      Deliver(*request,
              Failed(engine::HttpResult::ConnectionError,
                     std::string("libcurl: cannot set up the request: ") + curl_easy_strerror(rc)));
      curl_easy_cleanup(easy);
      return;
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      Deliver(*request,
              Failed(engine::HttpResult::ConnectionError, "libcurl: cannot start the request"));
      curl_easy_cleanup(easy);
      return;
    }
    // Moving the unique_ptr leaves the Request where it is, so the pointers given to libcurl above
    // stay valid.
    active.emplace(easy, std::move(request));
  }

  // A redirect answer: the next hop is checked and started on the same handle. False when
  // the request ended here (the answer is delivered).
  bool FollowRedirect(CURL* easy, std::unique_ptr<Request>& request) {
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr) return false;  // a 3xx without a Location: the answer itself
    // Copied because the string belongs to the easy handle, which is reused or cleaned up below.
    const std::string next = location;
    // libcurl hands over the next address resolved and normalised (2130706433 becomes
    // 127.0.0.1); the rule is applied to what the server sent as well, as it would be to that
    // address given first.
    std::string sent;
    curl_header* header = nullptr;
    if (curl_easy_header(easy, "Location", 0, CURLH_HEADER, -1, &header) == CURLHE_OK &&
        header != nullptr && header->value != nullptr)
      sent = header->value;
    if (sent.starts_with("//")) sent = request->url.substr(0, request->url.find(':') + 1) + sent;
    // Returns true because the request is then fully dealt with: the handle, already out of the
    // multi handle, is freed and the failure is posted.
    auto fail = [&](std::string why) {
      curl_easy_cleanup(easy);
      Deliver(*request, Failed(engine::HttpResult::ConnectionError, std::move(why)));
      return true;
    };
    // Counts this hop before testing it: with a limit of 3 the third redirect is followed and the
    // fourth fails.
    if (++request->redirects > options.maxRedirects)
      return fail("more than " + std::to_string(options.maxRedirects) + " redirects");
    if (std::string why = engine::RedirectRefusal(request->url, next); !why.empty())
      return fail(std::move(why));
    const auto colon = sent.find(':');
    const bool absolute =
        colon != std::string::npos && colon > 0 && sent.find_first_of("/?#") > colon;
    if (absolute) {
      if (std::string why = engine::RedirectRefusal(request->url, sent); !why.empty())
        return fail(std::move(why));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          request->deadline - std::chrono::steady_clock::now())
                          .count();
    // Must come before the timeout is set, since 0 would mean no limit to libcurl. The next hop
    // gets only what is left: after 7000 of 10000 ms, 3000.
    if (left <= 0)
      return fail("timed out after " + std::to_string(request->redirects) + " redirects");
    request->url = next;
    // The redirect's own body must neither precede the final one nor use up its byte cap.
    request->body.clear();
    request->overflow = false;
    request->errorText[0] = '\0';
    if (curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str()) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left)) != CURLE_OK ||
        curl_multi_add_handle(multi, easy) != CURLM_OK)
      return fail("libcurl: cannot follow the redirect");
    active.emplace(easy, std::move(request));
    return true;
  }

  void Finish(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::unique_ptr<Request> request = std::move(it->second);
    active.erase(it);
    // The handle has to leave the multi handle before it can be added again for a redirect or
    // cleaned up.
    curl_multi_remove_handle(multi, easy);

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // True means FollowRedirect has taken over, with the next hop running or a failure posted, so
    // neither `easy` nor `request` may be touched afterwards. False leaves both here, and the 3xx
    // is delivered as it stands.
    if (code == CURLE_OK && IsRedirect(status) && FollowRedirect(easy, request)) return;
    engine::HttpResponse response;
    response.status = static_cast<int>(status);
    std::string detail = request->errorText[0] != '\0' ? request->errorText : "";
    auto describe = [&] {
      std::string text = curl_easy_strerror(code);
      if (!detail.empty()) text += ": " + detail;
      return text;
    };
    // The write error caused by our own cap counts as an answer when the caller asked for
    // truncation; a write error without overflow does not.
    const bool truncated =
        request->overflow && request->truncateAtCap && code == CURLE_WRITE_ERROR && status > 0;
    if (code == CURLE_OK || truncated) {
      response.body = std::move(request->body);
      // The body is kept for error statuses too, so a caller can read what came with a 404.
      if (status >= 400) {
        response.result = engine::HttpResult::ProtocolError;
        response.error = "HTTP status " + std::to_string(status);
      } else {
        response.result = engine::HttpResult::Success;
      }
    } else if (request->overflow || code == CURLE_FILESIZE_EXCEEDED) {
      // Reached by two routes: Write ran over the cap, or libcurl refused a declared length before
      // any body arrived.
      response.result = engine::HttpResult::DataProcessingError;
      response.error = "body exceeds " + std::to_string(request->maxBytes) + " bytes";
    } else if (code == CURLE_PARTIAL_FILE || code == CURLE_BAD_CONTENT_ENCODING ||
               code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_WRITE_ERROR ||
               (code == CURLE_RECV_ERROR && status != 0) ||
               (code == CURLE_UNSUPPORTED_PROTOCOL && status == 0)) {
      // The server answered, but what arrived is not a usable reply. (The address was checked
      // to be http or https, so an unsupported protocol without any status means the reply
      // was not HTTP; after a status it is a redirect to another scheme, a redirect failure.)
      response.result = engine::HttpResult::DataProcessingError;
      response.error = describe();
    } else {
      // Takes what is left, such as failed lookups, refused connections and timeouts. The status
      // may still be set: a timeout after the headers of a 200 gives ConnectionError with status
      // 200.
      response.result = engine::HttpResult::ConnectionError;
      response.error = describe();
    }
    curl_easy_cleanup(easy);
    Deliver(*request, std::move(response));
  }

  void Deliver(Request& request, engine::HttpResponse response) {
    // The job carries its own copy of the source, because the Request may be destroyed before the
    // dispatcher runs it.
    dispatcher.Post([source = request.source, response = std::move(response)]() mutable {
      source.SetResult(std::move(response));
    });
  }

  engine::Dispatcher& dispatcher;
  const CurlHttpOptions options;
  const std::string noProxy;
  // Used by the worker thread alone while it runs, except for curl_multi_wakeup, which libcurl
  // allows from other threads.
  CURLM* multi = nullptr;
  std::mutex mutex;
  bool stop = false;                                 // guarded by mutex
  std::deque<std::unique_ptr<Request>> queue;        // guarded by mutex
  std::map<CURL*, std::unique_ptr<Request>> active;  // worker thread only
  std::thread thread;
};

CurlHttpClient::CurlHttpClient(engine::Dispatcher& dispatcher, CurlHttpOptions options)
    : dispatcher_(dispatcher), options_(std::move(options)) {
  // Has to come before the Worker, whose constructor already calls into libcurl.
  EnsureCurlInitialized();
  // Corrected before the Worker copies the options. With a limit of 0 the loop would never take a
  // request from the queue.
  if (options_.maxConcurrent == 0) options_.maxConcurrent = 1;
  if (options_.defaultMaxBodyBytes == 0) options_.defaultMaxBodyBytes = 1;
  worker_ = std::make_unique<Worker>(dispatcher_, options_);
}

CurlHttpClient::~CurlHttpClient() { Shutdown(); }

// Leaves worker_ null, which is what Get tests to answer at once.
void CurlHttpClient::Shutdown() { worker_.reset(); }

engine::Task<engine::HttpResponse> CurlHttpClient::Get(const std::string& url,
                                                       const engine::HttpRequestOptions& options) {
  if (!worker_) {
    return engine::Task<engine::HttpResponse>::FromResult(
        Failed(engine::HttpResult::ConnectionError, "the HTTP client has been shut down"));
  }
  auto request = std::make_unique<Worker::Request>();
  // Taken before the request is moved into the queue, after which the worker may finish and free
  // it at any moment.
  engine::Task<engine::HttpResponse> task = request->source.GetTask();
  if (!HasWebScheme(url)) {
    // Refused before libcurl sees it, and still answered through the main thread.
    worker_->Deliver(*request, Failed(engine::HttpResult::ConnectionError,
                                      "only http and https addresses are fetched"));
    return task;
  }
  request->url = url;
  request->timeoutMs = Milliseconds(options.timeoutSeconds > 0 ? options.timeoutSeconds
                                                               : options_.defaultTimeoutSeconds);
  if (options.connectTimeoutSeconds > 0)
    request->connectTimeoutMs = Milliseconds(options.connectTimeoutSeconds);
  request->maxBytes =
      options.maxBodyBytes > 0 ? options.maxBodyBytes : options_.defaultMaxBodyBytes;
  request->truncateAtCap = options.truncateAtCap;
  if (!worker_->Enqueue(std::move(request))) {
    // A new, already completed task is returned, because the refused request has been destroyed
    // and nothing would complete the one obtained above.
    return engine::Task<engine::HttpResponse>::FromResult(
        Failed(engine::HttpResult::ConnectionError, "the HTTP client has been shut down"));
  }
  return task;
}

}  // namespace backends::desktop

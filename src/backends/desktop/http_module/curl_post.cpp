/*
 * Sends one HTTP POST with libcurl and waits for it, turning the outcome into true or a reason in
 * `error`. CurlPost sets up a new easy handle for each call and runs it; while it runs, libcurl
 * calls back into WriteAnswer with the answer's bytes and into AbortWhenAsked for progress. The
 * callbacks reach their state through plain pointers, and libcurl does not copy the body, so the
 * caller's body and abort flag must stay alive until the call returns.
 */
#include "backends/desktop/http_module/curl_post.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "backends/desktop/http_module/curl_http.h"

namespace backends::desktop {
namespace {

constexpr std::size_t kMaxAnswerBytes = 64 * 1024;  // the collector's answer is not used

struct Answer {
  std::string body;
  bool overflow = false;
};

std::size_t WriteAnswer(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::size_t bytes = size * count;
  // The subtraction cannot wrap, since the body never grows past the cap. With 65000 bytes held,
  // 536 more still fit and 537 set `overflow`.
  if (bytes > kMaxAnswerBytes - answer->body.size()) {
    answer->overflow = true;
    // Taking fewer bytes than offered makes libcurl stop with CURLE_WRITE_ERROR; the flag tells
    // CurlPost that the cap was the cause.
    return 0;
  }
  answer->body.append(data, bytes);
  return bytes;
}

int AbortWhenAsked(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* abort = static_cast<const std::atomic<bool>*>(user);
  // A nonzero return makes libcurl end the transfer; a null flag means it is never aborted.
  return abort != nullptr && abort->load() ? 1 : 0;
}

}  // namespace

bool CurlPost(const CurlPostRequest& request, std::string& error) {
  try {
    EnsureCurlInitialized();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) {
    error = "libcurl: cannot create a request";
    return false;
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, "Content-Type: application/json"), &curl_slist_free_all);
  Answer answer;
  char errorText[CURL_ERROR_SIZE] = {};
  // Rounded up and kept within 1 ms and one hour, because libcurl takes 0 as no time limit: 0.0004
  // s becomes 1 ms, not 0.
  const long timeoutMs =
      static_cast<long>(std::clamp(std::ceil(request.timeoutSeconds * 1000.0), 1.0, 3.6e6));
  CURL* h = easy.get();
  CURLcode rc = CURLE_OK;
  // The first failure sticks and skips the later options. curl_easy_setopt is variadic, so each
  // value must already have the exact type its option expects, hence the 1L and curl_off_t.
  auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(h, option, value);
  };
  set(CURLOPT_URL, request.url);
  set(CURLOPT_POST, 1L);
  set(CURLOPT_POSTFIELDS, request.body);
  set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodySize));
  set(CURLOPT_HTTPHEADER, headers.get());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);  // a POST is never replayed elsewhere
  set(CURLOPT_TIMEOUT_MS, timeoutMs);
  set(CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 5000L));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  set(CURLOPT_WRITEFUNCTION, &WriteAnswer);
  set(CURLOPT_WRITEDATA, &answer);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &AbortWhenAsked);
  set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.abort));
  set(CURLOPT_ERRORBUFFER, errorText);
  set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  set(CURLOPT_USERAGENT, request.userAgent);
  if (rc != CURLE_OK) {
    error = std::string("libcurl: cannot set up the request: ") + curl_easy_strerror(rc);
    return false;
  }
  rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && answer.overflow)) {
    error = curl_easy_strerror(rc);
    if (errorText[0] != '\0') error += std::string(": ") + errorText;
    return false;
  }
  // An answer longer than we read is still an answer; only the status counts.
  if (status < 200 || status >= 300) {
    error = "HTTP status " + std::to_string(status);
    return false;
  }
  return true;
}

}  // namespace backends::desktop

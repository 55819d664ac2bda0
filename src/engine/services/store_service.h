// The app store's in-app flows: the rating dialog and the immediate update. Whether a
// dialog is shown is the store's decision. A new client is made per request. Tasks
// complete on the main thread.
#pragma once

#include <memory>
#include <string>

#include "engine/enum_names.h"
#include "engine/task.h"

namespace engine {

enum class ReviewErrorCode { NoError = 0, StoreNotFound, RequestFailed, Other };

// The store's permission to launch one review flow.
struct ReviewTicket {
  std::string id;
};

struct ReviewFlowRequest {
  ReviewErrorCode error = ReviewErrorCode::NoError;
  ReviewTicket ticket;  // meaningful only without an error
};

class ReviewClient {
 public:
  virtual ~ReviewClient() = default;
  virtual Task<ReviewFlowRequest> RequestReviewFlow() = 0;
  virtual Task<Unit> LaunchReviewFlow(const ReviewTicket& ticket) = 0;  // ends when closed
};

enum class UpdateAvailability { Unknown, NotAvailable, Available, InProgress };

inline std::string_view EnumName(UpdateAvailability value) {  // "NotAvailable"
  constexpr NameTable<UpdateAvailability, 4> kNames{
      {{UpdateAvailability::Unknown, "Unknown"},
       {UpdateAvailability::NotAvailable, "NotAvailable"},
       {UpdateAvailability::Available, "Available"},
       {UpdateAvailability::InProgress, "InProgress"}}};
  return NameOf(kNames, value);
}

struct AppUpdateInfo {
  UpdateAvailability availability = UpdateAvailability::Unknown;
  int availableVersionCode = 0;
};

struct AppUpdateOptions {
  bool immediate = true;  // the full-screen, blocking flow
  bool allowAssetPackDeletion = false;

  static AppUpdateOptions Immediate(bool allowAssetPackDeletion) {
    return {true, allowAssetPackDeletion};
  }
};

class UpdateClient {
 public:
  virtual ~UpdateClient() = default;
  // Faults when the information could not be had.
  virtual Task<AppUpdateInfo> RequestUpdateInfo() = 0;
  virtual Task<Unit> StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options) = 0;
};

class AppStore {
 public:
  virtual ~AppStore() = default;
  virtual std::shared_ptr<ReviewClient> CreateReviewClient() = 0;
  virtual std::shared_ptr<UpdateClient> CreateUpdateClient() = 0;
};

}  // namespace engine

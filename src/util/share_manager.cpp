/*
 * Decodes the share texts over a fresh record, whose empty strings stand for absent keys.
 */
#include "util/share_manager.h"

ShareData ShareData::FromJson(const engine::DataJson& json, std::string_view where,
                              const std::string& key) {
  ShareData data;
  engine::DecodeRecordAt(json, data, where, key, engine::RecordNulls::Refused);
  return data;
}

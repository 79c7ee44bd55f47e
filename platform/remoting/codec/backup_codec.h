#pragma once
// Backup storage objects, their ids and the storage settings on the wire.

#include "codec/json_io.h"

#include <types/backup_item.h>
#include <types/backup_settings.h>

#include <uvo/types/vector.h>

#include <cstdint>

namespace uvo {
namespace remoting {
namespace codec {

Json::Value EncodeBackupItem(const qmx::BackupItemInfo& item);
qmx::BackupItemInfo DecodeBackupItem(const Json::Value& value);

Json::Value EncodeBackupItems(const qmx::BackupItems& items);
qmx::BackupItems DecodeBackupItems(const Json::Value& value);

Json::Value EncodeBackupIds(const types::vector_t<std::uint64_t>& ids);
types::vector_t<std::uint64_t> DecodeBackupIds(const Json::Value& value);

Json::Value EncodeBackupSettings(const qmx::settings::BackupSettings& settings);
// Members not present keep the values `settings` had.
void DecodeBackupSettings(const Json::Value& value, qmx::settings::BackupSettings& settings);

} // namespace codec
} // namespace remoting
} // namespace uvo

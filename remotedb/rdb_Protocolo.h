#pragma once
// The remote-database protocol: JSON over HTTP(S). See remotedb/PROTOCOL.md.
namespace rdb {
inline constexpr int wVersao_Protocolo = 1;
}

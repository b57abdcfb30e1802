/*
 * Runs the StaticInit of every packet class once per process, so that received ids can be turned
 * into packets.
 */
#include "CrossPlatform/travex/lib/orsolo/src/Packets.h"

#include <mutex>

namespace corvane::orsolo::Packets {

void StaticInit() {
  static std::once_flag once;
  // Threads that arrive during the first call wait until it is done. If a registration throws, the
  // flag stays unset and the next call begins again with the first class, so a class may then see
  // its StaticInit run twice.
  std::call_once(once, [] {
    InitiateDiscoveryPacket::StaticInit();
    BeaconPacket::StaticInit();
    PingPacket::StaticInit();
    ClientHelloPacket::StaticInit();
    ServerHelloPacket::StaticInit();
    PromoteConnectionPacket::StaticInit();
    ClientDeviceConnectPacket::StaticInit();
    ServerDeviceConnectPacket::StaticInit();
    DeviceDisconnectPacket::StaticInit();
    ErrorPacket::StaticInit();
    GlobalDataPacket::StaticInit();
    DeviceDataPacket::StaticInit();
    HeartbeatPacket::StaticInit();
    TransactionStartPacket::StaticInit();
    TransactionStartedPacket::StaticInit();
    TransactionCommitPacket::StaticInit();
    TransactionCommittedPacket::StaticInit();
    TransactionAbortPacket::StaticInit();
    TransactionAbortedPacket::StaticInit();
    TransactionRequestPacket::StaticInit();
    TransactionResponsePacket::StaticInit();
    GetFileInfoPacket::StaticInit();
    FileInfoPacket::StaticInit();
    GetFileDataPacket::StaticInit();
    FileDataPacket::StaticInit();
  });
}

}  // namespace corvane::orsolo::Packets

#pragma once
// The parts one client is made of, made by main in this order and handed down together:
// each part is made with the ones before it.

namespace uls {

struct ClientSettings;
class DebugStream;
struct Seams;
class Tunables;
struct ClientState;
class EventQueue;
class Registry;
class SystemData;

struct ClientParts {
  // The host, secret and software id of every request.
  const ClientSettings& settings;
  // The "-debugout" file, opened by runClient.
  DebugStream& debug;
  const Seams& seams;
  Tunables& tunables;
  ClientState& state;
  // The records waiting for the events file.
  EventQueue& queue;
  Registry& registry;
  // The system data of the upload header, with its cached device part.
  SystemData& systemData;
};

}  // namespace uls

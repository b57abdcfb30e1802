// CorvMgrDaemon: the per-user agent. Runs in the foreground until SIGTERM, SIGINT, SIGHUP or a
// stop request; logs to standard error.

#include "Mac/Daemon/app/AgentApplication.h"

int main(int argc, char** argv) { return agent::runAgentApplication(argc, argv); }

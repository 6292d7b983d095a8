/*
 * Picks a subcommand from the first argument and runs the server for "serve", until a signal asks
 * it to stop. RunServe reads its options, loads the settings file, lays the command-line values
 * over it and hands the result to ServerRunner::Start. The main thread then only polls a flag set
 * by the signal handler. Bad usage and failed starts return 2, a requested stop returns 0.
 */
#include <csignal>
#include <thread>

#include "server/app/command_line.h"
#include "server/app/server_runner.h"

namespace server {

namespace {

// A signal handler may portably write little more than this type, so it sets the flag and leaves
// the stopping to RunServe.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

const char* kUsage =
    "usage: lexicarta-server serve --config FILE [--listen HOST:PORT] [--store STORE] [--data-dir DIR]\n"
    "       lexicarta-server admin --server URL [--key-file FILE] COMMAND ...\n"
    "       lexicarta-server check-rules FILE [--cases CASES]\n"
    "       lexicarta-server print-default-rules [--cases] [--config FILE]\n";

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "serve") return RunServe(rest, out, err);
  if (args[0] == "admin") return RunAdmin(rest, out, err);
  if (args[0] == "check-rules") return RunCheckRules(rest, out, err);
  if (args[0] == "print-default-rules") return RunPrintDefaultRules(rest, out, err);
  err << kUsage;
  return 2;
}

int RunServe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Settings settings;
  std::string config, listen, store, dataDir;
  for (size_t i = 0; i < args.size(); ++i) {
    // Moves i past the value it takes. With no value left i stays put, so the error below names
    // the option itself.
    auto value = [&](std::string* target) {
      if (i + 1 >= args.size()) return false;
      *target = args[++i];
      return true;
    };
    bool ok = (args[i] == "--config" && value(&config)) || (args[i] == "--listen" && value(&listen)) ||
              (args[i] == "--store" && value(&store)) || (args[i] == "--data-dir" && value(&dataDir));
    if (!ok) {
      err << "lexicarta-server: unknown or incomplete option " << args[i] << "\n" << kUsage;
      return 2;
    }
  }
  std::string error;
  if (config.empty()) {
    err << "lexicarta-server: serve needs --config FILE\n";
    return 2;
  }
  if (!LoadSettingsFile(config, &settings, &error)) {
    err << "lexicarta-server: " << error << "\n";
    return 2;
  }
  // Applied after the load so the command line wins over the file; an empty value counts as not
  // given.
  if (!listen.empty()) settings.listen = listen;
  if (!store.empty()) settings.store = store;
  if (!dataDir.empty()) settings.dataDir = dataDir;

  auto runner = ServerRunner::Start(settings, &error);
  if (!runner) {
    err << "lexicarta-server: " << error << "\n";
    return 2;
  }
  out << "lexicarta-server: listening on port " << runner->Port() << " with a "
      << runner->Context().store->Kind() << " store" << std::endl;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  out << "lexicarta-server: stopping" << std::endl;
  return 0;
}

}  // namespace server

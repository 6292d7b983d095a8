/*
 * Hands each caller an empty PostgreSQL database, either in a cluster shared by the test processes
 * of one build or in a server owned by one test. For the shared one, NewPostgresDatabase takes a
 * file lock, reuses the cluster if it answers or else builds it, and touches a lease file. A
 * background shell script, the keeper, watches that lease and removes the cluster when it grows
 * old. PrivatePostgres goes through the same initdb and pg_ctl helpers but takes no lock, and its
 * keeper watches the test process instead. State passes between processes only through files: the
 * lock, the port and the lease.
 */
#include "pg_cluster.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <random>
#include <sstream>

namespace server::testing {

namespace {

const std::string kBin = "/usr/lib/postgresql/15/bin/";
// The age in seconds at which the lease counts as abandoned. The keeper looks every 2 seconds, so
// a test must ask for its database well within this time of the last caller to find the cluster
// still up.
const int kIdleSeconds = 30;

std::string ClusterDir() {
  // One cluster per build folder, so two checkouts never share one.
  std::hash<std::string> hash;
  return "/tmp/lexicarta-pg-" + std::to_string(hash(LEXICARTA_BINARY_DIR) % 1000000);
}

// PostgreSQL's server programs refuse to run as root, so under root the command is passed to the
// postgres user; otherwise it runs as the current user.
std::string AsPostgres(const std::string& command) {
  if (geteuid() != 0) return command;
  return "runuser -u postgres -- " + command;
}

// Returns the status of std::system, 0 for success. The log lies beside the cluster folder and not
// in it, so it survives when InitCluster clears the folder.
int Run(const std::string& command) { return std::system((command + " >>" + ClusterDir() + ".log 2>&1").c_str()); }

bool ReadPort(const std::string& dir, int* port) {
  std::ifstream in(dir + "/port");
  return static_cast<bool>(in >> *port);
}

// A host that begins with a slash makes libpq look for a Unix socket in that folder; the port then
// selects the socket file. No password is needed, because initdb is run with trust authentication.
std::string ConnectionFor(const std::string& dir, int port, const std::string& db) {
  return "host=" + dir + "/sock port=" + std::to_string(port) + " user=postgres dbname=" + db;
}

// The port file can outlive its server, for example after a reboot or a crash, so only a real
// connection counts as proof.
bool Alive(const std::string& dir, int port) {
  try {
    pqxx::connection conn(ConnectionFor(dir, port, "postgres"));
    return conn.is_open();
  } catch (const std::exception&) {
    return false;
  }
}

// A random number from 20000 to 39999. It is not probed here: the start loops draw another one
// when the server fails to start, up to five times.
int FreePort() {
  std::random_device random;
  return 20000 + static_cast<int>(random() % 20000);
}

// A new data folder in dir/data, with dir/sock for the server's socket.
bool InitCluster(const std::string& dir, std::string* error) {
  // initdb refuses a data folder that is not empty, so whatever an earlier cluster left has to go
  // first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/sock");
  if (geteuid() == 0 && Run("chown -R postgres:postgres " + dir) != 0) {
    *error = "cannot hand " + dir + " to the postgres user";
    return false;
  }
  if (Run(AsPostgres(kBin + "initdb -D " + dir + "/data -U postgres -A trust -E UTF8 --no-sync")) != 0) {
    *error = "initdb failed; see " + ClusterDir() + ".log";
    return false;
  }
  return true;
}

// `durable`: a commit is answered once it is in the log, so it outlives a crash of the server.
bool StartServer(const std::string& dir, int port, bool durable) {
  // An empty listen_addresses turns TCP off, leaving the socket in dir/sock as the only way in.
  // fsync is off in both modes for speed, so even a durable server is proof only against a crash
  // of its processes, not of the machine.
  std::string options = "-p " + std::to_string(port) + " -k " + dir + "/sock -c listen_addresses='' -c fsync=off -c synchronous_commit=" +
                        (durable ? "on" : "off") + " -c max_connections=300";
  return Run(AsPostgres(kBin + "pg_ctl start -w -t 60 -D " + dir + "/data -l " + dir + "/server.log -o \"" + options + "\"")) == 0;
}

bool StartCluster(const std::string& dir, int* port, std::string* error) {
  if (!InitCluster(dir, error)) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    *port = FreePort();
    if (StartServer(dir, *port, false)) {
      std::ofstream(dir + "/port") << *port;
      // The keeper stops and deletes the cluster once the lease has not been touched for a while.
      std::string stop = AsPostgres(kBin + "pg_ctl stop -m fast -D " + dir + "/data");
      // The lease must exist before the keeper starts. For a missing file the script takes 0 as
      // the time of the last touch, which makes the lease look decades old and ends the wait at
      // once.
      std::ofstream(dir + "/lease") << "";
      // Loops while the lease is younger than kIdleSeconds: 29 seconds after the last touch it
      // waits on, at 30 it stops. The shutdown then runs under the lock that NewPostgresDatabase
      // takes, so it never overlaps with a caller that is checking or building the cluster.
      std::ofstream(dir + "/keeper.sh") << "while [ $(( $(date +%s) - $(stat -c %Y " << dir << "/lease 2>/dev/null || echo 0) )) -lt "
                                        << kIdleSeconds << " ]; do sleep 2; done\n"
                                        << "flock " << dir << ".lock sh -c '" << stop << "; rm -rf " << dir << " " << ClusterDir() << ".log'\n";
      // setsid and the trailing & detach the keeper, so it outlives the test that started it; the
      // redirections keep it from holding that test's output open.
      std::string spawn = "setsid sh " + dir + "/keeper.sh </dev/null >/dev/null 2>&1 &";
      if (std::system(spawn.c_str()) != 0) {
        *error = "cannot start the cluster keeper";
        return false;
      }
      return true;
    }
  }
  *error = "pg_ctl start failed; see " + dir + "/server.log and " + ClusterDir() + ".log";
  return false;
}

}  // namespace

std::string NewPostgresDatabase(std::string* error) {
  std::string dir = ClusterDir();
  // The lock file lies beside the cluster folder because the folder itself is deleted and rebuilt
  // under the lock. O_CLOEXEC keeps the descriptor out of the server and the keeper, which live on
  // after this call.
  int lockFd = open((dir + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
  if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) {
    *error = "cannot lock " + dir + ".lock";
    return "";
  }
  int port = 0;
  // Builds a cluster only when no port is recorded or nothing answers there. Processes that start
  // together queue at the lock, and the later ones find the first one's cluster.
  bool ok = (ReadPort(dir, &port) && Alive(dir, port)) || StartCluster(dir, &port, error);
  // Sets the file's time to now, which starts the keeper's idle count afresh.
  if (ok) utime((dir + "/lease").c_str(), nullptr);
  flock(lockFd, LOCK_UN);
  close(lockFd);
  if (!ok) return "";
  static std::mt19937_64 random{std::random_device{}()};
  std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(random() % 1000000000);
  try {
    pqxx::connection conn(ConnectionFor(dir, port, "postgres"));
    // CREATE DATABASE cannot run inside a transaction block, hence nontransaction. template0 can
    // be copied while others are connected, as it accepts no connections itself.
    pqxx::nontransaction txn(conn);
    txn.exec("CREATE DATABASE " + name + " TEMPLATE template0");
  } catch (const std::exception& e) {
    *error = std::string("cannot create a test database: ") + e.what();
    return "";
  }
  return ConnectionFor(dir, port, name);
}

// The process id and a random number in the folder's name keep several private servers apart, so
// no lock is needed. port_ stays 0 until a start succeeds, and that is what Ok() reports.
PrivatePostgres::PrivatePostgres() : dir_(ClusterDir() + "-own-" + std::to_string(getpid()) + "-" + std::to_string(FreePort())) {
  if (!InitCluster(dir_, &error_)) return;
  for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
    int port = FreePort();
    if (StartServer(dir_, port, true)) port_ = port;
  }
  if (port_ == 0) {
    error_ = "pg_ctl start failed; see " + dir_ + "/server.log";
    return;
  }
  // Should the test process die first, a keeper stops the server and deletes its folder.
  std::string stop = AsPostgres(kBin + "pg_ctl stop -m immediate -D " + dir_ + "/data");
  // kill -0 sends no signal and only asks whether the test process still exists.
  std::string keeper = "while kill -0 " + std::to_string(getpid()) + " 2>/dev/null; do sleep 2; done; " + stop + "; rm -rf " + dir_;
  if (std::system(("setsid sh -c '" + keeper + "' </dev/null >/dev/null 2>&1 &").c_str()) != 0) error_ = "cannot start the keeper";
}

// Stopping a server that the test has already stopped merely fails, and the result is ignored. The
// error_code form of remove_all keeps a file system error from throwing out of the destructor.
PrivatePostgres::~PrivatePostgres() {
  if (port_ != 0) Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string PrivatePostgres::Connection() const { return ConnectionFor(dir_, port_, "postgres"); }

// Immediate mode skips the orderly shutdown, so the next Start has to recover from the log as
// after a crash; -w waits until the server is down.
bool PrivatePostgres::Stop() { return Run(AsPostgres(kBin + "pg_ctl stop -w -m immediate -D " + dir_ + "/data")) == 0; }

bool PrivatePostgres::Start() { return StartServer(dir_, port_, true); }

// Opens a connection for each call, so it also works after a Stop and Start, and each statement
// commits by itself. A success does not clear an earlier Error().
bool PrivatePostgres::Sql(const std::string& statement) {
  try {
    pqxx::connection conn(Connection());
    pqxx::nontransaction(conn).exec(statement);
    return true;
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
}

}  // namespace server::testing

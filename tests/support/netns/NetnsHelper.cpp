// vx_netns: a network of the tests' own, in a user and network namespace made
// here. The loopback addresses answer echo requests; the addresses of
// 10.77.0.0/16 are routed to a neighbour that never answers (a veth pair whose
// far end has no address), so requests to them go out and time out. The ICMP
// sockets made inside (one datagram, one raw) are handed to the test over the
// socket named by the argument; their traffic stays in this namespace. The
// process lives until the test closes its end.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int Channel = -1;

[[noreturn]] void Fail(const std::string& Why) {
  const std::string Message = "ERR " + Why;
  (void)!write(Channel, Message.data(), Message.size());
  _exit(1);
}

void WriteFile(const char* Path, const std::string& Text) {
  const int Fd = open(Path, O_WRONLY);
  if (Fd < 0 || write(Fd, Text.data(), Text.size()) != ssize_t(Text.size()))
    Fail(std::string(Path) + ": " + std::strerror(errno));
  close(Fd);
}

void Run(std::vector<const char*> Args) {
  std::string Line;
  for (const char* A : Args)
    Line += std::string(A) + " ";
  Args.push_back(nullptr);
  const pid_t Child = fork();
  if (Child == 0) {
    execvp(Args[0], const_cast<char* const*>(Args.data()));
    _exit(127);
  }
  int Status = 0;
  if (Child < 0 || waitpid(Child, &Status, 0) < 0 || !WIFEXITED(Status) ||
      WEXITSTATUS(Status) != 0)
    Fail("failed: " + Line);
}

} // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) return 2;
  char* End = nullptr;
  const long Given = std::strtol(Argv[1], &End, 10);
  if (End == Argv[1] || *End != '\0' || Given < 0 || Given > INT_MAX) return 2;
  Channel = int(Given);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const uid_t Uid = geteuid();
  const gid_t Gid = getegid();
  gid_t Group = Gid; // the group the datagram sockets are allowed to, inside
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) {
    Group = 0;
    WriteFile("/proc/self/setgroups", "deny");
    WriteFile("/proc/self/uid_map", "0 " + std::to_string(Uid) + " 1");
    WriteFile("/proc/self/gid_map", "0 " + std::to_string(Gid) + " 1");
  } else if (unshare(CLONE_NEWNET) != 0) {
    Fail(std::string("no network namespace: ") + std::strerror(errno));
  }
  Run({"ip", "link", "set", "lo", "up"});
  Run({"ip", "link", "add", "vxs0", "type", "veth", "peer", "name", "vxs1"});
  Run({"ip", "link", "set", "vxs0", "up"});
  Run({"ip", "link", "set", "vxs1", "up"});
  Run({"ip", "addr", "add", "10.76.0.1/24", "dev", "vxs0"});
  Run({"ip", "neigh", "replace", "10.76.0.2", "lladdr", "02:00:00:00:00:02", "dev", "vxs0", "nud",
       "permanent"});
  Run({"ip", "route", "add", "10.77.0.0/16", "via", "10.76.0.2", "dev", "vxs0"});
  WriteFile("/proc/sys/net/ipv4/ping_group_range",
            std::to_string(Group) + " " + std::to_string(Group));
  const int Datagram = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  const int Raw = socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (Datagram < 0 || Raw < 0) Fail(std::string("no ICMP socket: ") + std::strerror(errno));

  char Ok[] = "OK";
  iovec Io{Ok, 2};
  alignas(cmsghdr) char Control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr Message{};
  Message.msg_iov = &Io;
  Message.msg_iovlen = 1;
  Message.msg_control = Control;
  Message.msg_controllen = sizeof Control;
  cmsghdr* C = CMSG_FIRSTHDR(&Message);
  C->cmsg_level = SOL_SOCKET;
  C->cmsg_type = SCM_RIGHTS;
  C->cmsg_len = CMSG_LEN(2 * sizeof(int));
  const int Fds[2] = {Datagram, Raw};
  std::memcpy(CMSG_DATA(C), Fds, sizeof Fds);
  if (sendmsg(Channel, &Message, 0) < 0) return 1;
  char Byte;
  while (read(Channel, &Byte, 1) > 0 || errno == EINTR) {
  }
  return 0;
}

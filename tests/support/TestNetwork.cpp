/*
 * The constructor starts the helper program with one end of a Unix socket pair as its descriptor
 * 3, then blocks on the other end for one message: "OK" carrying two ICMP sockets, or an error
 * text. Socket() hands tests duplicates of those two descriptors. A failed step sets FError and
 * leaves both ICMP descriptors at -1.
 */
#include "TestNetwork.h"

#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TTestNetwork::TTestNetwork() {
  int Pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair) < 0) {
    FError = QStringLiteral("socketpair: ") + QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  FChannel = Pair[0];
  // The helper's end is the one descriptor it inherits.
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pair[1], 3);
  const QByteArray Helper = VX_NETNS_HELPER;
  char* Args[] = {const_cast<char*>(Helper.constData()), const_cast<char*>("3"), nullptr};
  pid_t Pid = -1;
  const int Spawned = posix_spawn(&Pid, Args[0], &Actions, nullptr, Args, environ);
  posix_spawn_file_actions_destroy(&Actions);
  // With our copy of the helper's end open, recvmsg below would never see end of file if the
  // helper died silently.
  close(Pair[1]);
  if (Spawned != 0) {
    // posix_spawn returns the error number instead of setting errno.
    FError = QStringLiteral("vx_netns: ") + QString::fromLocal8Bit(std::strerror(Spawned));
    return;
  }
  FPid = Pid;
  char Text[512] = {};
  iovec Io{Text, sizeof Text - 1};
  alignas(cmsghdr) char Control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr Message{};
  Message.msg_iov = &Io;
  Message.msg_iovlen = 1;
  Message.msg_control = Control;
  Message.msg_controllen = sizeof Control;
  const ssize_t Size = recvmsg(FChannel, &Message, MSG_CMSG_CLOEXEC);
  const cmsghdr* C = Size > 0 ? CMSG_FIRSTHDR(&Message) : nullptr;
  if (Size >= 2 && std::strncmp(Text, "OK", 2) == 0 && C && C->cmsg_type == SCM_RIGHTS) {
    int Fds[2];
    std::memcpy(Fds, CMSG_DATA(C), sizeof Fds);
    FDatagram = Fds[0];
    FRaw = Fds[1];
  } else {
    FError = Size > 0 ? QString::fromUtf8(Text) : QStringLiteral("vx_netns ended without answer");
  }
}

TTestNetwork::~TTestNetwork() {
  for (int Fd : {FDatagram, FRaw, FChannel})
    if (Fd >= 0) close(Fd);
  // The helper exits once FChannel is closed, so waiting before the loop above would hang.
  if (FPid > 0) waitpid(FPid, nullptr, 0);
}

TIcmpSocket TTestNetwork::Socket(bool Datagram) const {
  TIcmpSocket S;
  S.Datagram = Datagram;
  const int Fd = Datagram ? FDatagram : FRaw;
  S.Fd = Fd >= 0 ? fcntl(Fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (S.Fd < 0) S.Error = FError;
  return S;
}

QString TTestNetwork::Silent(int I) {
  return QStringLiteral("10.77.%1.%2").arg(I / 250).arg(I % 250 + 1);
}

QString TTestNetwork::Answering(int I) {
  return QStringLiteral("127.0.%1.%2").arg(I / 250).arg(I % 250 + 1);
}

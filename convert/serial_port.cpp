#include "convert/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace convert {

namespace {

std::string inQuotes(const std::string& device) { return "'" + device + "'"; }

// Terminal programs of the UUCP tradition (minicom, C-Kermit) mark a port they hold with
// /var/lock/LCK..NAME holding their process id. Only read here: this program holds its port
// with flock and TIOCEXCL instead, and writes no file outside the directory it is given.
bool heldByLockFile(const std::string& device, std::string& holder) {
  const std::string leaf = std::filesystem::path(device).filename().string();
  for (const char* directory : {"/var/lock", "/run/lock"}) {
    const std::string path = std::string(directory) + "/LCK.." + leaf;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) continue;
    long pid = 0;
    const bool read = std::fscanf(file, "%ld", &pid) == 1;
    std::fclose(file);
    if (!read || pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
      holder = "process " + std::to_string(pid) + " holds its lock file " + path;
      return true;
    }
  }
  return false;
}

std::string openErrorText(const std::string& device, int code) {
  switch (code) {
    case ENOENT: return "there is no port " + inQuotes(device) + " (--port names the port)";
    case EBUSY: return inQuotes(device) + " is busy: another program is using it";
    case EACCES:
    case EPERM:
      return "no permission to use " + inQuotes(device) +
             " (on Debian the dialout group has access to serial ports)";
    case ENXIO:
    case ENODEV: return "there is no device behind " + inQuotes(device);
    default: return "cannot open " + inQuotes(device) + ": " + std::strerror(code);
  }
}

bool setUp(SerialPort& port, speed_t speed, FlowControl flow, std::string& error) {
  termios t = port.saved;
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (flow == FlowControl::rtscts) t.c_cflag |= CRTSCTS;
  if (flow == FlowControl::xonxoff) t.c_iflag |= IXON | IXOFF;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  termios got{};
  if (::tcsetattr(port.fd, TCSANOW, &t) != 0 || ::tcgetattr(port.fd, &got) != 0) {
    error = "cannot set up " + inQuotes(port.device) + ": " + std::strerror(errno);
    return false;
  }
  if (::cfgetospeed(&got) != speed) {
    error = inQuotes(port.device) + " does not take that speed";
    return false;
  }
  return true;
}

void release(SerialPort& port) {
  ::ioctl(port.fd, TIOCNXCL);
  ::close(port.fd);
  port.fd = -1;
}

double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

std::optional<speed_t> termiosSpeed(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return std::nullopt;
  }
}

bool openSerialPort(const std::string& device, int baud, FlowControl flow, SerialPort& port,
                    std::string& error) {
  const std::optional<speed_t> speed = termiosSpeed(baud);
  if (!speed) {
    error = "no port runs at " + std::to_string(baud) + " baud";
    return false;
  }
  port.device = device;
  // Non-blocking, so that a port waiting for a modem's carrier does not hold the open.
  port.fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (port.fd < 0) {
    error = openErrorText(device, errno);
    return false;
  }
  if (::tcgetattr(port.fd, &port.saved) != 0) {
    error = inQuotes(device) + " is not a serial port";
    ::close(port.fd);
    port.fd = -1;
    return false;
  }
  std::string holder;
  if (::flock(port.fd, LOCK_EX | LOCK_NB) != 0) {
    error = inQuotes(device) + " is busy: another program is using it";
  } else if (heldByLockFile(device, holder)) {
    error = inQuotes(device) + " is busy: " + holder;
  } else if (::ioctl(port.fd, TIOCEXCL) != 0) {
    error = "cannot hold " + inQuotes(device) + ": " + std::strerror(errno);
  } else if (setUp(port, *speed, flow, error)) {
    return true;
  }
  ::tcsetattr(port.fd, TCSANOW, &port.saved);
  release(port);
  return false;
}

void closeSerialPort(SerialPort& port) {
  if (port.fd < 0) return;
  // The last packet (an acknowledgement, an error packet) must leave before the settings go
  // back; but a line that moves nothing must not hold the program.
  const double end = now() + 2.0;
  int queued = 0;
  while (::ioctl(port.fd, TIOCOUTQ, &queued) == 0 && queued > 0 && now() < end) ::usleep(10000);
  ::tcsetattr(port.fd, TCSANOW, &port.saved);
  release(port);
}

bool writeToPort(SerialPort& port, std::span<const uint8_t> bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(port.fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The output queue is full (flow control holds it): wait for room, a while at most.
      pollfd p{port.fd, POLLOUT, 0};
      if (::poll(&p, 1, 10000) > 0) continue;
      error = "cannot write to " + inQuotes(port.device) + ": the line does not move";
      return false;
    }
    error = "cannot write to " + inQuotes(port.device) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

PortWait readFromPort(SerialPort& port, int timeoutMs, std::vector<uint8_t>& bytes,
                      std::string& error) {
  pollfd p{port.fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeoutMs);
  if (ready < 0) {
    if (errno == EINTR) return PortWait::interrupted;
    error = "cannot wait on " + inQuotes(port.device) + ": " + std::strerror(errno);
    return PortWait::failed;
  }
  if (ready == 0) return PortWait::timeout;
  uint8_t buffer[4096];
  const ssize_t n = ::read(port.fd, buffer, sizeof buffer);
  if (n > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    return PortWait::bytes;
  }
  if (n < 0 && errno == EINTR) return PortWait::interrupted;
  if (n < 0 && errno == EAGAIN) return PortWait::bytes;   // nothing after all
  error = "lost " + inQuotes(port.device) + (n == 0 ? std::string(": hung up")
                                                  : ": " + std::string(std::strerror(errno)));
  return PortWait::failed;
}

}  // namespace convert

// The serial port a transfer runs on, through termios: raw 8-bit bytes at the chosen speed, no
// flow control unless asked, held for this program alone while it is open.
#pragma once
#include <termios.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace convert {

enum class FlowControl { none, rtscts, xonxoff };

struct SerialPort {
  int fd = -1;
  std::string device;
  termios saved{};   // the settings it had, given back on close
};

// The speeds a port can be set to, as termios names them; nothing for another number.
std::optional<speed_t> termiosSpeed(int baud);

// Opens and sets up device. False with a one-line reason: no such port, no permission, busy
// (another program holds it), not a serial port, or a speed the port refuses.
[[nodiscard]]
bool openSerialPort(const std::string& device, int baud, FlowControl flow, SerialPort& port,
                    std::string& error);

// Lets the bytes written leave (for a second or two at most), restores the settings and closes.
void closeSerialPort(SerialPort& port);

[[nodiscard]]
bool writeToPort(SerialPort& port, std::span<const uint8_t> bytes, std::string& error);

enum class PortWait { bytes, timeout, interrupted, failed };

// Waits up to timeoutMs for bytes and appends those that came. interrupted: a signal came first.
PortWait readFromPort(SerialPort& port, int timeoutMs, std::vector<uint8_t>& bytes,
                      std::string& error);

}  // namespace convert

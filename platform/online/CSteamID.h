#pragma once
#include <cstdint>

// A 64-bit id of a user or a lobby. The top byte tells the kind, the rest is
// the account or lobby number (never 0 in a valid id). The decimal form of the
// whole value is what travels in lobby data and on the command line.
class CSteamID {
public:
  constexpr CSteamID() = default;
  constexpr explicit CSteamID(std::uint64_t id) : m_id(id) {}

  static constexpr CSteamID Individual(std::uint64_t account) { return CSteamID(make(kIndividual, account)); }
  static constexpr CSteamID Lobby(std::uint64_t number) { return CSteamID(make(kLobby, number)); }

  constexpr std::uint64_t ConvertToUint64() const { return m_id; }
  // The account or lobby number: the id without its kind.
  constexpr std::uint64_t GetAccountNumber() const { return m_id & kNumberMask; }

  constexpr bool IsValid() const { return (IsIndividual() || IsLobby()) && GetAccountNumber() != 0; }
  constexpr bool IsIndividual() const { return kind() == kIndividual; }
  constexpr bool IsLobby() const { return kind() == kLobby; }

  constexpr bool operator==(const CSteamID& other) const = default;
  constexpr bool operator<(const CSteamID& other) const { return m_id < other.m_id; }

  static constexpr std::uint64_t kNumberMask = (std::uint64_t{1} << 56) - 1;

private:
  static constexpr std::uint64_t kIndividual = 1;
  static constexpr std::uint64_t kLobby = 2;
  static constexpr std::uint64_t make(std::uint64_t kind, std::uint64_t number) {
    return number == 0 || number > kNumberMask ? 0 : (kind << 56) | number;
  }
  constexpr std::uint64_t kind() const { return m_id >> 56; }

  std::uint64_t m_id = 0;
};

#pragma once
#include <cstdint>

// How one network message travels: priority (0 immediate, 1 high, 2 medium,
// 3 low), reliability (0 unreliable, 1 unreliable sequenced, 2 reliable,
// 3 reliable ordered, 4 reliable sequenced) and ordering channel.
class VMessageSettings {
public:
  enum Priority : std::uint8_t {
    PRIORITY_IMMEDIATE = 0,
    PRIORITY_HIGH = 1,
    PRIORITY_MEDIUM = 2,
    PRIORITY_LOW = 3
  };
  enum Reliability : std::uint8_t {
    UNRELIABLE = 0,
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
    RELIABLE_SEQUENCED = 4,
  };

  // High priority, reliable ordered, channel 0.
  VMessageSettings() = default;
  VMessageSettings(std::uint8_t priority, std::uint8_t reliability, std::uint8_t orderingChannel)
      : m_iPriority(priority), m_iReliability(reliability), m_iOrderingChannel(orderingChannel) {}

  std::uint8_t GetPriority() const { return m_iPriority; }
  void SetPriority(std::uint8_t priority) { m_iPriority = priority; }
  std::uint8_t GetReliability() const { return m_iReliability; }
  void SetReliability(std::uint8_t reliability) { m_iReliability = reliability; }
  std::uint8_t GetOrderingChannel() const { return m_iOrderingChannel; }
  void SetOrderingChannel(std::uint8_t channel) { m_iOrderingChannel = channel; }

  // Widens these settings so that one message sent with them serves both:
  // the more urgent priority, a reliability that keeps the promises of both
  // (reliable wins over unreliable, sequenced over unsequenced; ordered wins
  // over everything, and plain reliable mixed with sequenced becomes reliable
  // ordered) and the higher channel. Low priority, unreliable, channel 0
  // therefore change nothing when merged in.
  void Generalize(const VMessageSettings& other);

  bool operator==(const VMessageSettings& other) const = default;

private:
  std::uint8_t m_iPriority = PRIORITY_HIGH;
  std::uint8_t m_iReliability = RELIABLE_ORDERED;
  std::uint8_t m_iOrderingChannel = 0;
};

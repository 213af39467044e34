#pragma once
#include <string>
#include <vector>

// Arguments of a console command, counted from 1.
class VArgList {
public:
  VArgList() = default;
  explicit VArgList(std::vector<std::string> args) : m_args(std::move(args)) {}

  // Splits a command's argument text at blanks; double quotes group words.
  static VArgList parse(const char* text);

  int GetArgCount() const { return static_cast<int>(m_args.size()); }
  bool IsInt(int index) const;
  bool IsFloat(int index) const;
  int AsInt(int index) const;
  float AsFloat(int index) const;
  const char* AsString(int index) const;

private:
  const std::string* at(int index) const;
  std::vector<std::string> m_args;
};

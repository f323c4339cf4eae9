/*
 * Keeps a registry of the live frame and wave input adapters, keyed by address, so that the
 * decimal address a task gives as its input name can be turned back into an adapter. Constructors
 * insert and destructors erase under one mutex shared by both sets. InputName prints the address
 * in decimal, and Find parses it with ParseAddress, then returns the object only when that address
 * is in the matching set.
 */
#include "platform/media/adapters.h"

#include <cctype>
#include <mutex>
#include <set>

namespace nv {

namespace {

// Live adapters. A task's input name is checked against this set so that a
// number in an option text never turns into a pointer by itself.
std::mutex gMutex;
std::set<const void*> gFrameAdapters, gWaveAdapters;

const void* ParseAddress(const std::string& name) {
  // At most 20 digits fit a 64-bit value. An empty name, or a longer one, names nothing.
  if (name.empty() || name.size() > 20) return nullptr;
  unsigned long long v = 0;
  for (char c : name) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return nullptr;
    unsigned long long next = v * 10 + unsigned(c - '0');
    // A step that wraps past 2^64 divides back to less than v, so overflowing text is rejected
    // instead of wrapping to another address.
    if (next / 10 != v) return nullptr;
    v = next;
  }
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(v));
}

}  // namespace

TFrameInputAdapter::TFrameInputAdapter(QObject* parent) : QObject(parent) {
  std::lock_guard<std::mutex> l(gMutex);
  gFrameAdapters.insert(this);
}

TFrameInputAdapter::~TFrameInputAdapter() {
  std::lock_guard<std::mutex> l(gMutex);
  gFrameAdapters.erase(this);
}

// These decimal digits are exactly what ParseAddress accepts, so InputName and Find round-trip.
QString TFrameInputAdapter::InputName() const { return QString::number(reinterpret_cast<uintptr_t>(this)); }

TFrameInputAdapter* TFrameInputAdapter::Find(const std::string& name) {
  const void* p = ParseAddress(name);
  std::lock_guard<std::mutex> l(gMutex);
  // Address 0 ("0") parses to null and is rejected here along with unregistered addresses.
  if (!p || !gFrameAdapters.count(p)) return nullptr;
  return static_cast<TFrameInputAdapter*>(const_cast<void*>(p));
}

TWaveInputAdapter::TWaveInputAdapter(QObject* parent) : QObject(parent) {
  std::lock_guard<std::mutex> l(gMutex);
  gWaveAdapters.insert(this);
}

TWaveInputAdapter::~TWaveInputAdapter() {
  std::lock_guard<std::mutex> l(gMutex);
  gWaveAdapters.erase(this);
}

QString TWaveInputAdapter::InputName() const { return QString::number(reinterpret_cast<uintptr_t>(this)); }

TWaveInputAdapter* TWaveInputAdapter::Find(const std::string& name) {
  const void* p = ParseAddress(name);
  std::lock_guard<std::mutex> l(gMutex);
  if (!p || !gWaveAdapters.count(p)) return nullptr;
  return static_cast<TWaveInputAdapter*>(const_cast<void*>(p));
}

}  // namespace nv

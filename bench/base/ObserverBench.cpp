// Benchmarks of observer delivery per notification: an immediate send to the observers of one
// subject, and a bundled send followed by the delivery pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "IObserver.h"
#include "IObserverSubject.h"
#include "Notification.h"
#include "ObserverManager.h"
#include "ObserverManagerWithNotificationBundling.h"

namespace {

class BenchSubject : public IObserverSubject {
 public:
  explicit BenchSubject(int key) : IObserverSubject(IOSET_FEATURECHANGE, false), m_key(key) {}
  BenchSubject(BenchSubject const&) = default;
  std::uint64_t GetHashValue() const override { return static_cast<std::uint64_t>(m_key); }
  bool IsEqual(IObserverSubject const& other) const override { return m_key == Of(other); }
  bool IsEqualWithWildcards(IObserverSubject const& other) const override { return IsEqual(other); }
  bool IsEqualWithWildcardsOnlyOnRight(IObserverSubject const& other) const override { return IsEqual(other); }
  bool LessThan(IObserverSubject const& other) const override { return m_key < Of(other); }
  std::unique_ptr<IObserverSubject> Clone() const override { return std::make_unique<BenchSubject>(*this); }
  void Dump(bool, std::uint64_t) const override {}
  void ObserverDump(bool) const override {}
  int GetEnum() const override { return m_key; }

 private:
  static int Of(IObserverSubject const& other) { return static_cast<BenchSubject const&>(other).m_key; }
  int m_key;
};

class BenchNotification : public Notification {
 public:
  BenchNotification(int key, int value) : m_subject(key), m_value(value) {}
  BenchNotification(BenchNotification const&) = default;
  bool IsEqual(INotification const& other) const override {
    return m_value == static_cast<BenchNotification const&>(other).m_value;
  }
  bool LessThan(INotification const& other) const override {
    return m_value < static_cast<BenchNotification const&>(other).m_value;
  }
  std::unique_ptr<INotification> Clone() const override { return std::make_unique<BenchNotification>(*this); }
  void AboutToBeDeliveredTo(ObserverRef const&, unsigned int) const override {}
  void Dump(bool, std::uint64_t) const override {}
  IObserverSubject const& GetObserverSubject() const override { return m_subject; }
  void ProcessMatchingRegisteredObserverSubject(IObserverSubject const&) override {}
  bool IsEqualWithWildcards(INotification const& other) const override { return IsEqual(other); }
  bool IsEqualWithWildcardsOnlyOnRight(INotification const& other) const override { return IsEqual(other); }

 private:
  BenchSubject m_subject;
  int m_value;
};

class CountingObserver : public IObserver {
 public:
  void ProcessNotification(INotification const&, unsigned int) override { ++m_count; }
  long m_count = 0;
};

// Observers of one subject, and their references, registered with `manager` under `priority`.
struct Audience {
  std::vector<std::unique_ptr<CountingObserver>> observers;
  std::vector<SharedPtr<ObserverRef>> refs;
  Audience(ObserverManager& manager, int count, unsigned int priority) {
    for (int i = 0; i < count; ++i) {
      observers.push_back(std::make_unique<CountingObserver>());
      refs.push_back(observers.back()->GetObserverRef(priority + static_cast<unsigned int>(i)));
      manager.RegisterObserver(refs.back(), BenchSubject(1));
    }
  }
};

void BM_ObserverSendImmediate(benchmark::State& state) {
  ObserverManager manager(CXString(u"bench"), true);
  Audience audience(manager, static_cast<int>(state.range(0)), 1);
  BenchNotification notification(1, 1);
  BenchSubject subject(1);
  for (auto _ : state) manager.SendNotification(notification, subject);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObserverSendImmediate)->Arg(1)->Arg(16);

void BM_ObserverSendBundledAndNotify(benchmark::State& state) {
  ObserverManagerWithNotificationBundling manager(CXString(u"bench"), true);
  Audience audience(manager, 4, 10);
  BenchSubject subject(1);
  int const perPass = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < perPass; ++i) manager.SendNotification(BenchNotification(1, i), subject);
    manager.NotifyObservers();
  }
  state.SetItemsProcessed(state.iterations() * perPass);
}
BENCHMARK(BM_ObserverSendBundledAndNotify)->Arg(1)->Arg(64);

}  // namespace

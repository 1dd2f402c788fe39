// Thread start-up, the body's entry with its exception guard, waiting and priorities.
#include "lang/Thread.h"

#include "lang/Exception.h"
#include "lang/FuncBase.h"
#include "lang/ThreadInterruptedException.h"
#include "lang/throwError.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <sched.h>

namespace lang
{

namespace
{

constexpr long NANOS_PER_MILLI = 1000000;
constexpr int MILLIS_PER_SECOND = 1000;

/** Deletes the body clone and its cell on every way out of the thread entry. */
class BodyOwner
{
public:
	explicit BodyOwner(FuncBase** cell) : m_cell(cell) {}
	~BodyOwner()
	{
		delete *m_cell;
		delete m_cell;
	}
	BodyOwner(const BodyOwner&) = delete;
	BodyOwner& operator=(const BodyOwner&) = delete;

	FuncBase& body() { return **m_cell; }

private:
	FuncBase** m_cell;
};

} // namespace

Thread::Thread(const FuncBase& body, bool join) :
	m_body(new FuncBase*(body.clone())),
	m_thread(),
	m_join(join)
{
	start();
}

Thread::~Thread()
{
	// A thread nobody waits for is detached here rather than at creation, so the
	// handle stays valid for the priority calls as long as this object lives.
	if (m_join)
		pthread_join(m_thread, nullptr);
	else
		pthread_detach(m_thread);
}

void Thread::start()
{
	if (pthread_create(&m_thread, nullptr, &Thread::run, m_body) != 0)
	{
		delete *m_body;
		delete m_body;
		m_body = nullptr;
		throwError(Exception(Format("Creating thread failed")));
	}
}

void* Thread::run(void* cell)
{
	BodyOwner owner(static_cast<FuncBase**>(cell));
	// A body's failure ends only its own thread: it is reported and swallowed
	// so that it can never take the process down.
	try
	{
		owner.body()();
	}
	catch (abi::__forced_unwind&)
	{
		throw;  // thread cancellation must finish unwinding
	}
	catch (ThreadInterruptedException&)
	{
		// the agreed way to end a thread quietly
	}
	catch (Exception& e)
	{
		e.print();
		fflush(stdout);
	}
	catch (std::exception& e)
	{
		printf("EXCEPTION: %s\n", e.what());
		fflush(stdout);
	}
	catch (...)
	{
		printf("EXCEPTION: unknown exception in thread\n");
		fflush(stdout);
	}
	return nullptr;
}

void Thread::sleep(int millis)
{
	if (millis <= 0)
		return;
	timespec left;
	left.tv_sec = millis / MILLIS_PER_SECOND;
	left.tv_nsec = (millis % MILLIS_PER_SECOND) * NANOS_PER_MILLI;
	// A signal may cut the wait short; sleep on for the rest of it.
	while (nanosleep(&left, &left) != 0 && errno == EINTR)
	{
	}
}

void Thread::yield()
{
	sched_yield();
}

int Thread::getPriority() const
{
	int policy = 0;
	sched_param param{};
	pthread_getschedparam(m_thread, &policy, &param);
	return param.sched_priority;
}

void Thread::setPriority(int priority)
{
	int policy = 0;
	sched_param param{};
	pthread_getschedparam(m_thread, &policy, &param);
	param.sched_priority = priority;
	pthread_setschedparam(m_thread, policy, &param);
}

} // lang

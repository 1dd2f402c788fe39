// The alert box's dialog program: reads one box from the game over its socket, shows it and answers the button.
#include "alertbox_dialog/AlertBoxDialog.h"
#include "pf/AlertBoxRequest.h"
#include "pf/ChildProgram.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
	// The game's pid is the one argument (pf/AlertBoxWindowX11.cpp); what it asks comes over the socket.
	char* end = nullptr;
	errno = 0;
	const long game = argc == 2 ? strtol(argv[1], &end, 10) : 0;
	if (argc != 2 || errno != 0 || *end != 0 || game <= 1 || game > INT_MAX)
		_exit(pf::DIALOG_NO_REQUEST);
	pf::ChildProgram::endWithParent(static_cast<pid_t>(game));
	pf::ChildProgram::closeChannelOnExec();
	try
	{
		pf::AlertBoxRequest request;
		if (!request.read(pf::ChildProgram::CHANNEL_FD))
			_exit(pf::DIALOG_NO_REQUEST);
		pf::runAlertBoxDialog(request, pf::ChildProgram::CHANNEL_FD);
	}
	catch (...)
	{
	}
	_exit(pf::DIALOG_FAILED);
}

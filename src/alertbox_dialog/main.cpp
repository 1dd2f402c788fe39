// The alert box's dialog program: reads one box from the game over its socket, shows it and answers the button.
#include "alertbox_dialog/AlertBoxDialog.h"
#include "pf/AlertBoxDialogStatus.h"
#include "pf/AlertBoxRequest.h"
#include "pf/ChildProgram.h"
#include "pf/ProgramTestHooks.h"

#include <climits>

int main(int argc, char** argv)
{
	pf::ChildProgram::sendSanitizerReportsToFolder();
	pf::programtest::leakAsAsked();
	// The game's pid is the one argument (pf/AlertBoxWindowX11.cpp); what it asks comes over the socket.
	unsigned long game = 0;
	if (argc != 2 || !pf::ChildProgram::readArgument(argv[1], INT_MAX, &game) || game <= 1)
		pf::ChildProgram::exitChecked(pf::DIALOG_NO_REQUEST);
	pf::ChildProgram::endWithParent(static_cast<pid_t>(game));
	pf::ChildProgram::closeChannelOnExec();
	try
	{
		pf::AlertBoxRequest request;
		if (!request.read(pf::ChildProgram::CHANNEL_FD))
			pf::ChildProgram::exitChecked(pf::DIALOG_NO_REQUEST);
		pf::runAlertBoxDialog(request, pf::ChildProgram::CHANNEL_FD);
	}
	catch (...)
	{
	}
	pf::ChildProgram::exitChecked(pf::DIALOG_FAILED);
}

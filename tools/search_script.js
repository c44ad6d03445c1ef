// A stand-in for the lyrics search script. It records what it was started with in
// search-args-N.txt beside itself (UTF-16; N is the first number whose search-run-N it
// can create; the record appears whole): the program that runs it, the number of
// arguments, and each argument in brackets on its own line. While a file search-hold lies beside it, it then waits (at most a minute)
// until a file search-release appears; at the end it writes search-done-N.txt.
var fso = new ActiveXObject("Scripting.FileSystemObject");
var folder = fso.GetParentFolderName(WScript.ScriptFullName) + "\\";

function TakeRunNumber() {
    for (var number = 1; number < 1000; number++) {
        try {
            fso.CreateTextFile(folder + "search-run-" + number, false).Close();
            return number;
        } catch (taken) {
        }
    }
    WScript.Quit(1);
}

var number = TakeRunNumber();
var record = fso.CreateTextFile(folder + "search-args-" + number + ".tmp", true, true);
record.WriteLine(WScript.FullName);
record.WriteLine(WScript.Arguments.length);
for (var i = 0; i < WScript.Arguments.length; i++)
    record.WriteLine("[" + WScript.Arguments(i) + "]");
record.Close();
fso.MoveFile(folder + "search-args-" + number + ".tmp", folder + "search-args-" + number + ".txt");

// Wine's WScript.Sleep throws instead of sleeping, so the wait polls.
if (fso.FileExists(folder + "search-hold")) {
    var until = new Date().getTime() + 60000;
    while (!fso.FileExists(folder + "search-release") && new Date().getTime() < until) {
    }
}
fso.CreateTextFile(folder + "search-done-" + number + ".txt", true).Close();

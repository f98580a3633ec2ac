# fish completion for vell: commands, each command's options, files.
set -l vell_commands compile decompile dump check fmt get lsp help
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -a compile -d 'text sources (or JSON) to binary files'
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -a decompile -d 'binary files to text sources'
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -a dump -d 'binary files as text (or JSON) to standard output'
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -a check -d 'convert in memory, warn about slips'
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -a fmt -d 'mend slips of text sources'
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -a get -d "one group's attributes, or one value"
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -a lsp -d 'the language server for editors'
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -a help -d "the usage, or one command's"
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -l help -d 'the usage'
complete -c vell -f -n "not __fish_seen_subcommand_from $vell_commands" -l version -d 'the version'
complete -c vell -f -n "__fish_seen_subcommand_from help" -a "$vell_commands"
complete -c vell -n "__fish_seen_subcommand_from compile check dump get" -l json -d 'JSON in or out'
complete -c vell -n "__fish_seen_subcommand_from decompile dump get" -l lenient -d 'read as the console programs do'
complete -c vell -n "__fish_seen_subcommand_from compile check" -l from-json -d 'the FILEs hold JSON'
complete -c vell -n "__fish_seen_subcommand_from dump get" -l to-json -d 'write JSON'
complete -c vell -n "__fish_seen_subcommand_from check" -l format -x -a 'json plain' -d 'how warnings are written'
complete -c vell -n "__fish_seen_subcommand_from check" -l strict -d 'a warning is a fault'
complete -c vell -n "__fish_seen_subcommand_from fmt" -l check -d 'write nothing, name what would change'
complete -c vell -n "__fish_seen_subcommand_from compile decompile fmt" -s o -l output -r -d 'the output'
complete -c vell -n "__fish_seen_subcommand_from lsp" -l stdio -d 'talk over standard input and output'
complete -c vell -n "__fish_seen_subcommand_from $vell_commands" -l help -d "the command's usage"

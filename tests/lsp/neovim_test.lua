-- Neovim's own language client against `vell lsp`: a hand-slipped file
-- shows every `vell check` warning at its line and column, a quick fix
-- mends its line, and formatting gives exactly `vell fmt`'s text.
-- Run as: VELL=... SLIPPED=... nvim --headless --clean -c "luafile neovim_test.lua"
local vell = os.getenv('VELL')
local slipped = os.getenv('SLIPPED')
local failures = {}
local function expect(ok, what)
  if not ok then table.insert(failures, what) end
end
local function finish()
  if #failures == 0 then
    io.stdout:write('neovim: 1 passed, 0 failed\n')
    vim.cmd('qall!')
  else
    io.stdout:write(table.concat(failures, '\n') .. '\nneovim: 0 passed, 1 failed\n')
    vim.cmd('cquit 1')
  end
end

local ok, err = pcall(function()
  -- What `vell check` prints, as JSON lines.
  local expected = {}
  for line in vim.fn.system({vell, 'check', '--format=json', slipped}):gmatch('[^\n]+') do
    table.insert(expected, vim.fn.json_decode(line))
  end
  expect(#expected >= 5, 'the slipped file draws too few warnings: ' .. #expected)
  local formatted = vim.fn.systemlist({vell, 'fmt', '-o', '-', slipped})

  vim.cmd('edit ' .. vim.fn.fnameescape(slipped))
  local buffer = vim.api.nvim_get_current_buf()
  local client = vim.lsp.start_client({name = 'vell', cmd = {vell, 'lsp'},
                                        root_dir = vim.fn.fnamemodify(slipped, ':h')})
  vim.lsp.buf_attach_client(buffer, client)
  vim.wait(10000, function() return #vim.diagnostic.get(buffer) >= #expected end, 50)

  -- Every warning at its line and column, with check's message.
  local shown = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    shown[(d.lnum + 1) .. ':' .. (d.col + 1) .. ':' .. d.message] = true
  end
  expect(#vim.diagnostic.get(buffer) == #expected,
         'diagnostics: ' .. #vim.diagnostic.get(buffer) .. ', check: ' .. #expected)
  local mendable
  for _, w in ipairs(expected) do
    local key = w.line .. ':' .. w.column .. ':' .. w.message
    expect(shown[key], 'not shown: ' .. key)
    if w.replacement ~= vim.NIL and not mendable then mendable = w end
  end

  -- A quick fix mends its line.
  local c = vim.lsp.get_client_by_id(client)
  local line = mendable.line - 1
  local actions = c.request_sync('textDocument/codeAction', {
    textDocument = {uri = vim.uri_from_bufnr(buffer)},
    range = {start = {line = line, character = 0}, ['end'] = {line = line, character = 0}},
    context = {diagnostics = {}, only = {'quickfix'}},
  }, 5000, buffer)
  expect(actions and actions.result and #actions.result == 1, 'no single quick fix for line ' .. mendable.line)
  vim.lsp.util.apply_workspace_edit(actions.result[1].edit, c.offset_encoding or 'utf-16')
  expect(vim.api.nvim_buf_get_lines(buffer, line, line + 1, false)[1] == mendable.replacement,
         'the quick fix wrote: ' .. vim.api.nvim_buf_get_lines(buffer, line, line + 1, false)[1])

  -- Formatting gives vell fmt's text.
  if vim.lsp.buf.format then
    vim.lsp.buf.format({timeout_ms = 5000, bufnr = buffer})
  else
    vim.lsp.buf.formatting_sync(nil, 5000)
  end
  local now = vim.api.nvim_buf_get_lines(buffer, 0, -1, false)
  expect(vim.deep_equal(now, formatted),
         'formatted:\n' .. table.concat(now, '\n') .. '\nvell fmt:\n' .. table.concat(formatted, '\n'))
end)
expect(ok, 'the test stopped: ' .. tostring(err))
finish()

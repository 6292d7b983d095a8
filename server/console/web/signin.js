// Sign-in: the operator key is sent once and exchanged for a session cookie.
'use strict';
document.getElementById('signin-form').addEventListener('submit', async (event) => {
  event.preventDefault();
  const error = document.getElementById('signin-error');
  const button = document.getElementById('signin-button');
  error.hidden = true;
  button.disabled = true;
  try {
    const answer = await fetch('/console/api/signin', {
      method: 'POST',
      headers: {'Content-Type': 'application/json'},
      body: JSON.stringify({
        name: document.getElementById('signin-name').value,
        key: document.getElementById('signin-key').value,
      }),
    });
    if (answer.ok) {
      window.location.replace('/console/');
      return;
    }
    const body = await answer.json().catch(() => ({}));
    error.textContent = body.error || ('Sign-in failed (' + answer.status + ')');
  } catch (e) {
    error.textContent = 'The server cannot be reached.';
  }
  error.hidden = false;
  button.disabled = false;
  document.getElementById('signin-key').value = '';
});

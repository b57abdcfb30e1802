window.onboardingTexts = {
  language: "ja",
  pages: [
    { title: "マウスとキーボードをリンク",
      text: "マウスとキーボードはペアとして動作します。1か所でまとめて設定できます。" },
    { title: "連携する設定",
      text: "ペアのボタン、キー、ジェスチャーは互いに連携できるため、キーボードで始めた操作をマウスで続けることができます。" }
  ],
  next: "次へ",
  back: "戻る",
  finish: { title: "OK", command: "done" }
};

window.onboardingTexts = {
  language: "ja",
  pages: [
    { title: "キーボードを思いどおりに",
      text: "キーボードの画像でキーをクリックし、リストから割り当てる操作を選びます。" },
    { title: "ファンクションキー",
      text: "最上段のキーでメディアやシステムの操作を行うか、標準の F1-F12 キーとして使うかを選びます。" },
    { title: "アプリケーションごとの設定",
      text: "キーはアプリケーションごとに必要な操作を行えます。次に、このウィンドウは設定のあるアプリケーションをこのコンピューターで探します。" }
  ],
  next: "次へ",
  back: "戻る",
  finish: { title: "続ける", command: "done" },
  dismiss: { title: "スキップ", command: "close" }
};
